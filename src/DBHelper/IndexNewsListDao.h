#pragma once

#include "DBHelper/NewsListCache.h"

inline constexpr char kIndexNewsListTable[] = "qel_index_news_list";

// The cached first page of each column of the news home (reply items as they came).
using IndexNewsListDao = NewsListDao<kIndexNewsListTable>;
