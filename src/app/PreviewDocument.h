#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>
#include <vector>

namespace velloran::app {

// PreviewDocument is a document as the preview's browser reads it: the HTML as written,
// its body cut at section boundaries into parts of some 64 KB, each wrapped in a block
// that the browser lays out only once it comes near the view (content-visibility:
// auto). A document of thousands of sections is then in within a second, where laying
// it all out took the browser a minute; the text, the anchors and the order stay as
// written. Made on any thread; the bytes are shared, never copied.
class PreviewDocument {
public:
    PreviewDocument() = default;
    explicit PreviewDocument(const QByteArray& html);

    const QByteArray& html() const { return m_html; }
    // Number of wrapped parts (0: served as written).
    int partCount() const;
    // Bytes as served.
    qsizetype servedSize() const { return m_servedSize; }
    // A device that reads the document as served, for the browser's own thread.
    QIODevice* openDevice() const;
    // The served bytes at once (for tests).
    QByteArray served() const;

private:
    struct Piece {
        qsizetype from = 0;    // range of m_html, when text is empty
        qsizetype length = 0;
        QByteArray text;       // inserted markup
    };
    class Device;

    QByteArray m_html;
    std::shared_ptr<const std::vector<Piece>> m_pieces;
    qsizetype m_servedSize = 0;
};

}  // namespace velloran::app
