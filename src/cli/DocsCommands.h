#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace velloran::cli {

// Whether raw[1] names a subcommand ("diff", "coverage").
bool IsSubcommand(const std::vector<QByteArray>& raw);
// Runs the subcommand of raw (the program's arguments as given) and returns the exit
// status.
int RunSubcommand(const std::vector<QByteArray>& raw);

}  // namespace velloran::cli
