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

}  // namespace velloran::generate
