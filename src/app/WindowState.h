#pragma once

#include "app/Settings.h"
#include "app/WindowLayout.h"

#include <QStringList>

class QComboBox;
class QMainWindow;

namespace velloran::app {

// What the window keeps between runs, moved between StoredSettings and the controls.

// Shows the values in the controls and the window's shape; list entries add to those the
// boxes hold, the Database field lists the recent connections.
void ApplySettings(const StoredSettings& values, QMainWindow* window, WindowControls& c);
// The controls' values, the window's shape and the recent connections as they are kept.
StoredSettings CollectSettings(const QMainWindow* window, const WindowControls& c,
                               const QList<RecentConnection>& recent);

// Lists the recent connections' databases in the Database field, each entry's row as its data
// and its server, user and charset as its hint; the text typed stays.
void ShowRecent(QComboBox* database, const QList<RecentConnection>& recent);
// Fills the connection fields with the entry.
void FillFromRecent(const RecentConnection& entry, WindowControls& c);

QStringList ComboItems(const QComboBox* box);
// Replaces the items; the text typed stays.
void SetComboItems(QComboBox* box, const QStringList& items);
// Appends the trimmed text of a path box to its list when new (case-insensitive).
void AddToRecent(QComboBox* box);

}  // namespace velloran::app
