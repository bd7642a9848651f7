#pragma once

#include <QString>

// The script of the article pages the app assembles itself. It connects the page to the app's
// script bridge (at once when the bridge is there, else on its ready event) and defines the page
// functions that the page's elements call.
namespace ArticlePageScript {

// News and biography pages: pictures, related reports, recommendations, share, column bar,
// comments.
const QString &news();
// Partner-channel page: as the news page without recommendations and comments, with the like
// button and the "zanSucess" handler.
const QString &partner();

}
