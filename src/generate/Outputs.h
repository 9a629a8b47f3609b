#pragma once

#include <QStringList>

namespace velloran::generate {

// Outputs are the four line lists of a run: HTML (`Memo`), descriptions
// (`Template`), comment script (`SQL`) and interface code (`Code`).
struct Outputs {
    QStringList html;
    QStringList descriptions;
    QStringList sql;
    QStringList code;

    void clear() {
        html.clear();
        descriptions.clear();
        sql.clear();
        code.clear();
    }
};

// OutputSink receives the texts of a run. The generators append to lines();
// flush() follows every documented object and the closing line, so a sink that
// streams may take the lines out; commit() ends a run that succeeded. After a
// failure nothing is committed and lines() keeps what was not yet flushed.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    Outputs& lines() { return m_lines; }
    const Outputs& lines() const { return m_lines; }
    virtual void flush() = 0;
    virtual void commit() = 0;

private:
    Outputs m_lines;
};

// MemorySink keeps every line in memory (the window's panes).
class MemorySink final : public OutputSink {
public:
    void flush() override {}
    void commit() override {}
};

}  // namespace velloran::generate
