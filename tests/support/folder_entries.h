#pragma once
// What lies in a folder, so that a test sees any file a failure left behind.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

// Every entry below `path`, hidden ones included, sorted.
inline QStringList EntriesBelow(const QString &path) {
    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries << it.next();
    entries.sort();
    return entries;
}
