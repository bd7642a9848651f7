#pragma once

#include "platform/widgets/Button.h"
#include "shell/TitledScreen.h"

#include <QList>
#include <QPointer>

// "推荐给好友": recommends the app through one social service at once (no sheet) or a text
// message, and shows the download code. Pushed by the left menu.
class RecommendViewController : public TitledScreen
{
    Q_OBJECT
public:
    static inline const QString RecommendText =
        QStringLiteral("点击下载栖屿app，主流权威资讯分分钟掌握。栖屿是鹭洲晨刊社打造的新媒体旗舰平台");

    explicit RecommendViewController(QObject *parent = nullptr);

    // The share text: the recommendation, the download link and the paper's signature.
    static QString shareText();
    static QString smsBody();
    // The buttons by tag (0 Weibo, 1 WeChat chat, 2 moments, 3 QQ, 4 Qzone, 5 SMS); null for a
    // service whose program is not on the device.
    Button *shareButton(int tag) const;
    // The download code's picture.
    QWidget *codeView() const { return m_code; }

public slots:
    void shareAction(int tag);
    void showSMSPicker();
    void displaySMSComposerSheet();
    void leftAction() override;
    void BackHome();

protected:
    void createViews() override;
    void viewWillAppear(bool animated) override;

private:
    QList<QPointer<Button>> m_buttons;
    QPointer<QWidget> m_code;
};
