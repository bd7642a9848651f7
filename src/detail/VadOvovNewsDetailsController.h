#pragma once

#include "detail/GeneralNewsDetailsController.h"

// The article screen of the partner ("red-star") channel: favourite and text size in the top
// bar, no bottom bar and no comments, and a like cell in the page. A like counts once per screen
// and only once the server took it: until then the page, the article and the like records are
// left as they were, and a failed like can be made again.
class VadOvovNewsDetailsController : public GeneralNewsDetailsController
{
    Q_OBJECT
public:
    explicit VadOvovNewsDetailsController(QObject *parent = nullptr);

    // Whether the article of this screen was liked here.
    bool isLike() const { return m_isLike; }
    // Whether a like is on its way to the server.
    bool isLiking() const { return m_liking; }

    // The page's like cell.
    void zanAction();

protected:
    void registerVariantHandlers(BridgeCore &bridge) override;

private:
    struct LikeOutcome;
    void likeAnswered(const LikeOutcome &outcome);

    bool m_isLike = false;
    bool m_liking = false;
};
