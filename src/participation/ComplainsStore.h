#pragma once

#include "net/models/Contribution.h"
#include "net/models/ContributionTask.h"

#include <QList>
#include <QString>

#include <optional>

// The older tip-off form's stored tip-offs and their files, one call at a time: the upload
// worker and the screens on the main thread go through here, never to the store directly.
namespace ComplainsStore {

// Stores the tip-off and its files (files first). A tip-off already stored under its cId is
// written again in place of the earlier rows, so a resubmitted form stays one row.
void saveContributionAndTask(const Contribution &contribution, const QList<ContributionTask> &tasks);
QList<Contribution> allContributions();
QList<ContributionTask> tasksOf(const std::optional<QString> &cid);
void markTaskUploaded(const std::optional<QString> &taskId, const QString &serverPath);
void markSent(const std::optional<QString> &cid);
// Whether a stored tip-off's file row names this picture file of the upload folder.
bool namesFile(const QString &fullPath);
// Deletes one stored tip-off (by row id), every file row of its cId and their picture files.
void deleteContribution(const Contribution &contribution);
// Deletes every stored tip-off, every file row and their picture files.
void clearAll();

}
