#pragma once

#include <QByteArray>
#include <vector>

namespace velloran::cli {

// velloran-doc apply-descriptions: stores the descriptions of a file that the catalogue holds
// otherwise, in one transaction; raw are the program's arguments, raw[1] the command's name.
// Exits 0 when applied or when nothing differs, 1 on a database or file error, 2 on a usage
// error.
int RunApplyDescriptions(const std::vector<QByteArray>& raw);

}  // namespace velloran::cli
