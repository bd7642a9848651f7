/*
 * Supplies the field table of a news-list item and four readings of its text fields. Each reading
 * treats an unset field as empty text.
 */
#include "net/models/IndexNewsItemModel.h"

#include "platform/core/TextNumbers.h"

const ModelFields<IndexNewsItemModel> &IndexNewsItemModel::fields()
{
    using M = IndexNewsItemModel;
    // Built once, on the first call; every key equals its member's name, capitals included.
    static const ModelFields<M> table{
        {"ID", &M::ID},
        {"IsDirect", &M::IsDirect},
        {"Statusdirect", &M::Statusdirect},
        {"DID", &M::DID},
        {"ClassID", &M::ClassID},
        {"ParentID", &M::ParentID},
        {"flag", &M::flag},
        {"hcity", &M::hcity},
        {"biaoqian", &M::biaoqian},
        {"Url", &M::Url},
        {"IsPic", &M::IsPic},
        {"IsAtlas", &M::IsAtlas},
        {"IsBigPic", &M::IsBigPic},
        {"BigPic", &M::BigPic},
        {"tnum", &M::tnum},
        {"tuji", &M::tuji},
        {"jixing", &M::jixing},
        {"IsTitle", &M::IsTitle},
        {"pic", &M::pic},
        {"ypic", &M::ypic},
        {"title", &M::title},
        {"PublishTime", &M::PublishTime},
        {"ClassCn", &M::ClassCn},
        {"absContent", &M::absContent},
        {"reply", &M::reply},
        {"Hits", &M::Hits},
        {"show", &M::show},
        {"clktracker", &M::clktracker},
        {"imptracker", &M::imptracker},
        {"iswpp", &M::iswpp},
    };
    return table;
}

QMap<QString, QString> IndexNewsItemModel::objectClassInArray()
{
    // Delegates to ModelMapper's generic version for this type.
    return ModelMapper::objectClassInArray<IndexNewsItemModel>();
}

qint64 IndexNewsItemModel::kind() const
{
    // An unset `IsAtlas` is passed to leadingInt as empty text.
    return TextNumbers::leadingInt(IsAtlas.value_or(QString()));
}

bool IndexNewsItemModel::isDirect() const
{
    // Only the exact text "1" counts, so "01" or " 1" do not, and unset compares as empty.
    return IsDirect.value_or(QString()) == u"1";
}

bool IndexNewsItemModel::hasImpTracker() const
{
    // Size counts UTF-16 units; "abcde" (5) counts as none, "abcdef" (6) as present.
    return imptracker.value_or(QString()).size() > 5;
}

bool IndexNewsItemModel::hasClkTracker() const
{
    // A 6-unit address counts; a 5-unit one does not.
    return clktracker.value_or(QString()).size() >= 6;
}
