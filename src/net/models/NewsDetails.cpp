/*
 * Defines the field table of NewsDetails, pairing each reply key with the member of the same name.
 */
#include "net/models/NewsDetails.h"

const ModelFields<NewsDetails> &NewsDetails::fields()
{
    using M = NewsDetails;
    // Built once, on the first call, and returned by reference to every caller; "classCN" keeps
    // the reply's capitals.
    static const ModelFields<M> table{
        {"newsID", &M::newsID}, {"classID", &M::classID}, {"content", &M::content},
        {"title", &M::title}, {"publishTime", &M::publishTime}, {"source", &M::source},
        {"author", &M::author}, {"editor", &M::editor}, {"hits", &M::hits}, {"url", &M::url},
        {"isPic", &M::isPic}, {"pic", &M::pic}, {"classCN", &M::classCN},
        {"classStore", &M::classStore}, {"absContent", &M::absContent}, {"desc", &M::desc},
        {"picList", &M::picList}, {"isStore", &M::isStore}, {"newsType", &M::newsType},
        {"replys", &M::replys}, {"videourl", &M::videourl}, {"commentList", &M::commentList},
    };
    return table;
}
