#pragma once
// The GUI configuration file (".guicfg") of a window that holds the register browser: a settings
// tree with the root "lab_gui" and the children "tab_group" (the tab group's settings),
// "logger_container" (the logger front end's settings; empty, as no window attaches one) and
// "main_window" > "size" > "x", "y" (the window's width and height). Both the stand-alone
// browser's window and the application's main window read and write it.

#include <QString>

#include "browser/data_store.h"

class QWidget;

namespace tarvic {

class tab_group;

// Adds the three children to the root.
void save_lab_gui(data_store& root, const tab_group& tabs, const QWidget& window);
// Hands each "tab_group" child to the tab group and resizes the window to a stored "main_window"
// size; a size that is no positive whole number is left aside with a message.
void load_lab_gui(const data_store& root, tab_group& tabs, QWidget& window);

// The whole file, written whole or not at all; DataStoreException naming the file and the reason.
void save_lab_gui_file(const QString& file, const tab_group& tabs, const QWidget& window);
// Reads and parses the whole file before anything changes: a file that cannot be read or is no
// well-formed settings file fails with DataStoreException naming the file (and the line).
void load_lab_gui_file(const QString& file, tab_group& tabs, QWidget& window);

}  // namespace tarvic
