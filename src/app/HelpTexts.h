#pragma once

#include <QString>

namespace velloran::app {

// Help > Usage: the README's section on the window (built into the program), without its
// pictures.
QString WindowUsageText();

// Help > About: the program's version, the Firebird client's and Qt's.
QString AboutText();

}  // namespace velloran::app
