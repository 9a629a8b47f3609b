#pragma once

#include "catalog/Kinds.h"
#include "catalog/Metadata.h"
#include "generate/DocContext.h"

#include <QHash>
#include <QSet>
#include <array>

namespace velloran::catalog {
struct Object;
}

namespace velloran::generate {

struct Outputs;

// What the renderers of the four texts read besides the object: the run's switches, the
// number of user domains, the names the run documents and the interface code's names of
// its tables.
struct RenderContext {
    RunOptions options;
    int fdc = 0;
    std::array<QSet<QString>, catalog::kKinds.size()> documented;  // by Kind
    QHash<QString, QString> interfaceNames;  // by table: distinct across the run

    // Whether the run documents the object (so a link to it leads somewhere).
    bool isDocumented(catalog::Kind kind, const QString& name) const {
        return documented[static_cast<size_t>(kind)].contains(name);
    }
    QSet<QString> routineSections;  // PACKAGE.ROUTINE of the documented packages
    catalog::ReservedWords reservedWords = catalog::ReservedWords::firebird3();  // the server's

    // Whether the document holds a section of this name, of any kind: an object's, a
    // packaged routine's, or "FUNCTION NAME", the section of a function whose procedure of
    // the same name is documented too (see FunctionAnchor).
    bool isSection(const QString& name) const {
        for (const QSet<QString>& names : documented) {
            if (names.contains(name)) return true;
        }
        if (routineSections.contains(name)) return true;
        static const QString kFunction = QStringLiteral("FUNCTION ");
        if (!name.startsWith(kFunction)) return false;
        const QString bare = name.mid(kFunction.size());
        return isDocumented(catalog::Kind::Function, bare) &&
               isDocumented(catalog::Kind::Procedure, bare);
    }
};

// Writes the object's part of the four texts.
void RenderObject(const RenderContext& ctx, const catalog::Object& object, Outputs& out);

}  // namespace velloran::generate
