#pragma once

#include <QString>

class QFileDevice;

// The data folder holds the reader's token, favourites and history: its folders and stores are
// the owner's alone from the moment they exist, not only once someone signs in.
namespace OwnerOnly {
// Makes the folder with mode 0700 when it is missing (missing parents get the usual mode); an
// existing folder of the owner's made with wider modes is tightened to 0700 (a link in its place,
// another's folder or a shared sticky one is left as it is). True when a folder is there
// afterwards.
bool makeFolder(const QString &path);
// Creates an empty file with mode 0600 when nothing is there yet (SQLite takes an empty file as
// a new database); an existing plain file loses any group and other access. A link is left as it
// is. True when a plain file is there afterwards.
bool prepareFile(const QString &path);
// Makes a file the process has open for writing (a QSaveFile's new copy of a record) readable
// and writable by the owner alone, through its descriptor. True when it is so afterwards.
bool restrictOpenFile(QFileDevice &file);
// From now on every file and folder the process makes is the owner's alone (file-creation mask
// 077), whoever writes it: the program sets this first thing at start.
void restrictNewFiles();
}
