#pragma once

#include <QString>

// The app's data folder with its documents and caches folders. Defaults to the user's
// application data folder; QIYU_DATA_DIR overrides it (each test process gets its own). Folders
// made here are the owner's alone (mode 0700), and so are those an older run left more open.
class DataFolders
{
public:
    static QString root();
    // Why the app cannot keep its data in `folder` (not a folder, or not one it may read and
    // write); empty when it can.
    static QString whyUnusable(const QString &folder);
    static QString documents();
    static QString caches();
    static QString documentsFile(const QString &name) { return documents() + u'/' + name; }
    static QString cachesFile(const QString &name) { return caches() + u'/' + name; }

    // Tests point the folders at a temporary directory.
    static void setRoot(const QString &path);
};
