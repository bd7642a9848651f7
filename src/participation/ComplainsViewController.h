#pragma once

#include "net/models/Contribution.h"
#include "participation/ComplainsNamePicker.h"
#include "participation/ComplainsPictureFiles.h"
#include "participation/ComplainsSender.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/ViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class Button;
class ImageView;
class Label;
class QLineEdit;
class QPlainTextEdit;
class ScrollView;

// The older tip-off form: subject, category, area, content, name, telephone and up to nine
// pictures from the camera or the photo library. A submitted tip-off is stored with its files
// and sent (pictures on a worker); the transfer list shows what was stored. Opened with a stored
// tip-off it shows that one and can neither submit nor take pictures. A picture's upload copies
// go when it is taken out of the strip or the form is left unsent, unless a stored tip-off
// names them.
class ComplainsViewController : public ViewController
{
    Q_OBJECT
public:
    using Entry = ComplainsPictureFiles::Entry;

    static constexpr int kThumbStep = 98;
    static constexpr int kThumbX = 7;
    static constexpr int kAddButtonX = 17;
    static constexpr int kContainerTag = 1366;
    static constexpr int kMaxThumbnails = 10; // one batch stops adding thumbnails at ten
    static constexpr int kMaxPictures = 9;
    static constexpr int kNoticeMs = 2000;
    static constexpr int kProblemMs = 1000;
    static constexpr int kLiftMs = 300;
    static inline const QString SubmittedText = QStringLiteral("投诉已提交，谢谢您的填写！");
    static inline const QString SendingText = QStringLiteral("投诉已保存，正在发送…");
    static inline const QString SendFailedText = QStringLiteral("投诉未能发送，可在传输列表中查看");

    explicit ComplainsViewController(QObject *parent = nullptr);

    // Set by the transfer list before the form is shown.
    void setContribution(const Contribution &contribution) { m_contribution = contribution; }
    const std::optional<Contribution> &contribution() const { return m_contribution; }

    // The first check that fails, in the form's order, or an empty text. Texts are trimmed.
    static QString checkProblem(const QString &subject, const QString &content, const QString &name,
                                const QString &phone, const QString &categoryName, const QString &areaName,
                                int pictureCount);
    static bool validateMobile(const QString &phone);
    // How far the form slides up while the name or telephone is edited.
    static int liftFor(int screenHeight) { return screenHeight <= 480 ? 235 : 150; }

    QLineEdit *subjectTextView() const { return m_subject; }
    QPlainTextEdit *contentTextView() const { return m_content; }
    QLineEdit *usernameTextView() const { return m_username; }
    QLineEdit *phoneTextView() const { return m_phone; }
    Button *categoryBtn() const { return m_categoryBtn; }
    Button *areaBtn() const { return m_areaBtn; }
    ScrollView *imagesScrollview() const { return m_strip; }
    Button *addImageBtn() const { return m_addImageBtn; }
    Button *listBtn() const { return m_listBtn; }
    Button *submitBtn() const { return m_submitBtn; }
    Label *complainsLabel() const { return m_heading; }
    QWidget *body() const { return m_body; }
    ComplainsNamePicker *picker() const { return m_picker; }

    const QList<Entry> &selectedImages() const { return m_selectedImages; }
    int imageCount() const { return m_imageCount; }
    QString contributionId() const { return m_contributionId; }
    QString categoryName() const { return m_categoryName; }
    QString areaName() const { return m_areaName; }
    // The thumbnail containers in the strip, left to right.
    QList<QWidget *> thumbnailContainers() const;
    // The image views of a reopened tip-off's pictures, for the photo browser.
    const QList<ImageView *> &imageViews() const { return m_imageViews; }

    // Actions.
    void BackHome();
    void SelectCategory();
    void SelectArea();
    void addImageAction();
    void ComplainsSubmit();
    void clickChuanshuListView();
    void backTap();
    // The strip takes a batch of entries, one step at a time.
    void selectComplete(const QList<Entry> &entries);
    void gesLongPress(int index);
    void btnDeleteTap(int index);
    void gesTap(int index);
    // A picker's choice: tag 1 the category, tag 2 the area.
    void setPicked(int tag, const QString &name);
    // Writes the picked library photos off the main thread, "正在处理..." meanwhile over the
    // picker, which stays open until then; then closes the picker and hands the entries to the
    // strip.
    void processAlbumPhotos(const QStringList &paths, const MediaPicker::OpenPicker &picker = {});
    void processCameraPicture(const QImage &picture);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void showForContribution();
    void requestNames(bool categories);
    void generatedContributionId();
    ComplainsSender::Snapshot snapshot() const;
    void submitWithPictures(const ComplainsSender::Snapshot &snapshot);
    void submitText(const ComplainsSender::Snapshot &snapshot);
    void closeAfterNotice(const QString &text);
    void relayoutStrip();
    void placeAddButton();
    void animateTextField(bool up);
    void showProblem(const QString &text);
    // Deletes a picture's upload copies unless something still needs them.
    void discardFiles(const Entry &entry) const;
    // The form is left: the copies of the pictures it did not send go.
    void discardUnsentPictures();

    std::optional<Contribution> m_contribution;
    QString m_contributionId;
    QList<Entry> m_selectedImages;
    QString m_categoryName, m_areaName;
    int m_imageCount = 0;
    int m_lookupGeneration = 0;
    bool m_sending = false;
    bool m_lifted = false;
    bool m_left = false;

    QWidget *m_body = nullptr;
    Label *m_heading = nullptr;
    Button *m_backBtn = nullptr;
    Button *m_listBtn = nullptr;
    ScrollView *m_scroll = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_phone = nullptr;
    Button *m_categoryBtn = nullptr;
    Button *m_areaBtn = nullptr;
    ScrollView *m_strip = nullptr;
    Button *m_addImageBtn = nullptr;
    Button *m_submitBtn = nullptr;
    QList<ImageView *> m_imageViews;
    QPointer<ComplainsNamePicker> m_picker;
};
