#pragma once

#include "DBHelper/NewsListCache.h"

inline constexpr char kColumnNewsListTable[] = "qel_column_news_list";

// The cached first page of each single-column page (reply items as they came).
using ColumnNewsListDao = NewsListDao<kColumnNewsListTable>;
