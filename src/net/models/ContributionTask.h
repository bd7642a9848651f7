#pragma once

#include "net/ModelMapper.h"

// One file of a stored tip-off.
struct ContributionTask
{
    static constexpr const char *kClassName = "ContributionTask";

    std::optional<QString> _id;
    std::optional<QString> cid;              // the tip-off's cId
    std::optional<QString> tid;
    std::optional<QString> filepath;         // full path of the picture in the upload folder
    std::optional<QString> filename;
    std::optional<QString> sourceid;
    std::optional<QString> filesize;         // not stored
    std::optional<QString> fileuploadedsize;
    std::optional<QString> filetype;         // "image"
    std::optional<QString> uploadstate;      // "0" pending, "1" uploaded
    std::optional<QString> serverfileUrl;    // the path the upload returned

    bool operator==(const ContributionTask &) const = default;

    static const ModelFields<ContributionTask> &fields()
    {
        using M = ContributionTask;
        static const ModelFields<M> table{
            {"_id", &M::_id}, {"cid", &M::cid}, {"tid", &M::tid}, {"filepath", &M::filepath},
            {"filename", &M::filename}, {"sourceid", &M::sourceid}, {"filesize", &M::filesize},
            {"fileuploadedsize", &M::fileuploadedsize}, {"filetype", &M::filetype},
            {"uploadstate", &M::uploadstate}, {"serverfileUrl", &M::serverfileUrl},
        };
        return table;
    }
};
