#pragma once

#include "platform/controllers/PictureCropPanel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"
#include "ui/JovNavigationController.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <optional>

// The personal centre, pushed when the left menu's avatar or name is tapped: the reader's avatar
// and name (or an invitation to sign in), favourites, about, the store version, and the one
// sign-out button of the app. What it shows is read again from the sign-in state each time it
// appears.
class RightViewController : public JovNavigationController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int CameraBadgeTag = 5552;
    static inline const QString SignInInvitation = QStringLiteral("立即登录/注册");
    static inline const QString Latest = QStringLiteral("当前版本为最新版本");
    static inline const QString Newer = QStringLiteral("发现有新版本");
    static inline const QString ColumnChangeNotification = QStringLiteral("kColumnDidChangeNofication");
    // A library photo that does not decode, or is larger than any picture the app decodes.
    static inline const QString UnreadablePictureText = QStringLiteral("图片无法读取");

    explicit RightViewController(QObject *parent = nullptr);

    // Mobile numbers show their fourth to seventh characters as "****".
    static bool isValidateMobile(const QString &name);
    static QString shownName(const QString &name);
    // The blocking store lookup: the version row's text, or nothing.
    static std::optional<QString> onCheckVersion(const QString &ownVersion);
    // The row's text from a lookup reply.
    static std::optional<QString> versionText(const std::optional<QJsonObject> &reply, const QString &ownVersion);

    TableView *table() const { return m_table; }
    ImageView *avatarView() const { return m_avatar; }
    Button *avatarButton() const { return m_avatarButton; }
    Button *cameraButton() const { return m_camera; }
    Button *nameButton() const { return m_name; }
    Button *backButton() const { return m_back; }
    Button *passwordButton() const { return m_password; }
    Button *signOutButton() const { return m_signOut; }
    QWidget *headerView() const { return m_header; }
    // The version row's text ("" while none).
    QString versionRowText() const { return m_versionText; }
    // The picture chosen in this visit, shown until the screen goes.
    QImage avatarPreview() const { return m_preview; }
    // The editing step of the last picked picture while it shows.
    PictureCropPanel *cropper() const { return m_cropper; }

public slots:
    void LoginAction();
    void modifyPasswordAction();
    void backAction();
    void LoginOut();
    void cameraAction();
    void takePhoto();
    void LocalPhoto();
    // Shows a picked picture in the editing step; the chosen square goes on to the upload.
    void editPicked(const QImage &picked);
    // The picker's edited picture.
    void imagePickerController(const QImage &picture);
    void requestFinished(const std::optional<QJsonObject> &reply);

protected:
    void createViews() override;
    void viewDidAppear(bool animated) override;

private:
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &index) override;

    void refreshHeader();
    void showSignedOut();
    void signOutConfirmed();
    void presentSignIn();
    void lookUpVersion();
    void addCameraBadge();

    QPointer<TableView> m_table;
    QPointer<QWidget> m_header;
    QPointer<ImageView> m_avatar;
    QPointer<Button> m_avatarButton;
    QPointer<Button> m_camera;
    QPointer<Button> m_name;
    QPointer<Button> m_back;
    QPointer<Button> m_password;
    QPointer<Button> m_signOut;
    QPointer<PictureCropPanel> m_cropper;
    QString m_versionText;
    bool m_versionAsked = false;
    QImage m_preview;
};
