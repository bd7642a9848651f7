/*
 * Wraps the DBUtils calls for tip-offs and their file rows behind one process-wide mutex, so each
 * call below runs to its end before another starts, whichever thread makes it. The deletions read
 * the file rows before clearing them, because the picture files are only found through those rows.
 */
#include "participation/ComplainsStore.h"

#include "DBHelper/DBUtils.h"
#include "participation/ComplainsPictureFiles.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace ComplainsStore {

namespace {
QMutex &csLock()
{
    static QMutex lock;
    return lock;
}
}

void saveContributionAndTask(const Contribution &contribution, const QList<ContributionTask> &tasks)
{
    const QMutexLocker locker(&csLock());
    // Every contribution row with this cId and all its file rows are removed before the new rows
    // are added. This all happens under the same lock, so no other call sees the gap.
    if (contribution.cId && DBUtils::getContributionByContributionId(contribution.cId)) {
        for (const Contribution &stored : DBUtils::getAllContributions())
            if (stored.cId == contribution.cId)
                DBUtils::clearSingleContributionById(stored._id);
        DBUtils::clearSingleContributionTaskById(contribution.cId);
    }
    for (const ContributionTask &task : tasks)
        DBUtils::addContributionTask(task);
    DBUtils::addContribution(contribution);
}

QList<Contribution> allContributions()
{
    const QMutexLocker locker(&csLock());
    return DBUtils::getAllContributions();
}

QList<ContributionTask> tasksOf(const std::optional<QString> &cid)
{
    const QMutexLocker locker(&csLock());
    return DBUtils::getContributionTaskByContributionId(cid);
}

void markTaskUploaded(const std::optional<QString> &taskId, const QString &serverPath)
{
    const QMutexLocker locker(&csLock());
    DBUtils::updateContributionTaskById(taskId, serverPath);
}

void markSent(const std::optional<QString> &cid)
{
    const QMutexLocker locker(&csLock());
    DBUtils::updateContributionByContributionId(cid);
}

bool namesFile(const QString &fullPath)
{
    // The name check runs before the lock, since it only touches the file system.
    const std::optional<QString> name = ComplainsPictureFiles::storedName(fullPath);
    if (!name)
        return false;
    const QMutexLocker locker(&csLock());
    // Each row's stored value is resolved the way the sender resolves it, so a stored plain name
    // and an older full path both match by file name.
    for (const Contribution &stored : DBUtils::getAllContributions())
        for (const ContributionTask &task : DBUtils::getContributionTaskByContributionId(stored.cId))
            if (const auto path = ComplainsPictureFiles::resolve(task.filepath); path && QFileInfo(*path).fileName() == *name)
                return true;
    return false;
}

void deleteContribution(const Contribution &contribution)
{
    const QMutexLocker locker(&csLock());
    // File rows are read before they are cleared, and the files go last, after the rows that name
    // them.
    const QList<ContributionTask> tasks = DBUtils::getContributionTaskByContributionId(contribution.cId);
    DBUtils::clearSingleContributionById(contribution._id);
    DBUtils::clearSingleContributionTaskById(contribution.cId);
    ComplainsPictureFiles::removeFilesOf(tasks);
}

void clearAll()
{
    const QMutexLocker locker(&csLock());
    QList<ContributionTask> tasks;
    for (const Contribution &stored : DBUtils::getAllContributions())
        tasks += DBUtils::getContributionTaskByContributionId(stored.cId);
    // The file rows were gathered per stored cId above, so rows whose cId has no contribution row
    // have no files removed here.
    DBUtils::clearAllContribution();
    DBUtils::clearAllContributionTask();
    ComplainsPictureFiles::removeFilesOf(tasks);
}

}
