#pragma once

#include "generate/SchemaModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::generate {

// One file a format renders: its path below the output folder ("/" separated) and bytes.
struct RenderedFile {
    QString path;
    QByteArray bytes;
};

// ObjectStream renders a one-file format from the model one object at a time, handing its
// bytes on as they are made, so that a large model is never held whole.
class ObjectStream {
public:
    virtual ~ObjectStream() = default;
    virtual void add(const ObjectModel& object) = 0;
    // Writes the end; nothing may be added after it.
    virtual void finish() = 0;
};
using WriteBytes = std::function<void(const QByteArray& bytes)>;

// ModelFormat is one output rendered from the schema model, as the command line
// (--format NAME) and the window's Export menu offer it.
struct ModelFormat {
    const char* name;        // the --format value
    const char* caption;     // a few words naming the output ("Markdown")
    const char* saveAction;  // the window's menu entry ("Save as Markdown folder...")
    // Empty for a format that writes a folder; else the one file it writes, by
    // default under this name (its only rendered file's path).
    const char* fileName;
    const char* fileFilter;  // the save dialog's filter of a one-file format
    std::vector<RenderedFile> (*render)(const SchemaModel& model);
    // For a one-file format that can: the same file written as the objects are read.
    std::unique_ptr<ObjectStream> (*stream)(const DatabaseFacts& database, WriteBytes write);

    bool writesFolder() const { return *fileName == '\0'; }
};

// Every model format, in the order the help and the menu list them.
const std::vector<ModelFormat>& ModelFormats();

// The format of this --format value; null when none has it.
const ModelFormat* FindModelFormat(const QString& name);

// The names of every format.
QStringList ModelFormatNames();

// "a", "a or b", "a, b or c".
QString Alternatives(const QStringList& words);

}  // namespace velloran::generate
