#include "detail/VadOvovNewsDetailsController.h"

#include "DBHelper/NewsDetailDao.h"
#include "net/NetRequestUtils.h"
#include "net/PhotographManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/TextNumbers.h"
#include "platform/pageengine/BridgeCore.h"
#include "shell/ClassRegistry.h"
#include "utils/ApplicationUtils.h"

#include <QPointer>

static const ClassRegistry::Registration<VadOvovNewsDetailsController> registrationVadOvovNewsDetailsController;

namespace {
const QString kOffline = QStringLiteral("当前网络不可用，请检查网络连接状态!");
const QString kFailed = QStringLiteral("当前网络异常，请检查网络设置");
}

struct VadOvovNewsDetailsController::LikeOutcome
{
    // The article the like was for, as the page builder looks it up.
    std::optional<QString> id, classId;
    bool accepted = false;
    QString failure; // what the reader is told when it was not
};

VadOvovNewsDetailsController::VadOvovNewsDetailsController(QObject *parent)
    : GeneralNewsDetailsController(Variant::redStar(), parent)
{
}

void VadOvovNewsDetailsController::registerVariantHandlers(BridgeCore &bridge)
{
    bridge.registerHandler(QStringLiteral("ZanCallback"),
                           [this](const QJsonValue &, const BridgeCore::Reply &) { zanAction(); });
}

void VadOvovNewsDetailsController::zanAction()
{
    const auto &details = shownDetails();
    if (m_isLike || m_liking || !details)
        return;
    m_liking = true;
    // The like belongs to the article on screen, which a related report may have replaced.
    LikeOutcome outcome{details->ID, details->ClassID};
    QPointer<VadOvovNewsDetailsController> self(this);
    Dispatch::network([self, outcome]() mutable {
        if (!NetRequestUtils::isConnectionAvailable()) {
            outcome.failure = kOffline;
        } else {
            const auto reply = PhotographManager().likePhotographDetail(outcome.id, std::nullopt);
            outcome.accepted = reply && reply->succeeded();
            // Kept at once, so a like the server took is remembered also when the screen has gone.
            if (outcome.accepted)
                NewsDetailDao::saveNewsDetailZan(outcome.id, outcome.classId, QString());
            else
                outcome.failure = reply && !reply->message.isEmpty() ? reply->message : kFailed;
        }
        Dispatch::main([self, outcome] {
            if (self)
                self->likeAnswered(outcome);
        });
    });
}

void VadOvovNewsDetailsController::likeAnswered(const LikeOutcome &outcome)
{
    m_liking = false;
    if (!outcome.accepted) {
        ApplicationUtils::showToast(view(), outcome.failure);
        return;
    }
    m_isLike = true;
    auto &details = shownDetails();
    if (!details || details->ID != outcome.id || details->ClassID != outcome.classId)
        return; // another article is shown now; it keeps its own count
    const bool counted = details->support.has_value();
    const QString count = QString::number(TextNumbers::leadingInt(details->support.value_or(QString())) + 1);
    if (BridgeCore *bridge = javascriptBridge())
        bridge->callHandler(QStringLiteral("zanSucess"), counted ? count : QString());
    details->support = count;
}
