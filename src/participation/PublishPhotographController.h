#pragma once

#include "net/models/PhotographColumn.h"
#include "net/models/TipOff.h"
#include "platform/controllers/ViewController.h"
#include "ui/DropDownChoose.h"

#include <QList>
#include <QStringList>

#include <optional>

class Button;
class DDownListView;
class ImagesPickerCell;
class Label;
class QLineEdit;
class QPlainTextEdit;
class ScrollView;

// "发表图片": a signed-in reader's photo post to the photo community. Title, description, the
// column (the opener's channel preselected once the columns are in), the place, up to six
// pictures, name and telephone. A reader who is not signed in is sent to sign in first. "提交"
// waits for the columns, so that a post only goes to the column the chooser shows; when they
// cannot be loaded the reader is told that it goes to the default one. The post goes through the
// submission pipeline; the form closes a second after it succeeded, and after a failure "提交"
// works again with everything still in place.
class PublishPhotographController : public ViewController, public DDownChooseDataSource, public DDownChooseDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString columnName MEMBER columnName)
public:
    static constexpr int BarHeight = 64;
    static constexpr int Finger = 44; // the least a control gives a finger, either way
    static constexpr int ColumnStripHeight = Finger + 2;
    static constexpr int Lift = 240;
    static constexpr int LiftMs = 300;
    static constexpr int ErrorMs = 1000;
    static constexpr int CloseDelayMs = 1000;
    static inline const QString DefaultColumnKey = QStringLiteral("30");
    static inline const QString DefaultOption = QStringLiteral("默认");
    static inline const QString LocationFailText = QStringLiteral("获取地理位置失败，请打开位置服务");
    static inline const QString ColumnsFailedText = QStringLiteral("栏目未能加载，图片将发往默认栏目");
    static constexpr int ColumnsFailedMs = 2000;

    enum class Row { Title = 0, Description, Column, Place, Pictures, Contact };

    explicit PublishPhotographController(QObject *parent = nullptr);
    ~PublishPhotographController() override;

    QString columnName;

    // The first check a post fails, or an empty text: title 5 to 20 units after trimming,
    // a description, a name and a telephone number that passes the number check as typed.
    static QString checkProblem(const QString &title, const QString &content, const QString &name,
                                const QString &phone);

    TipOffPtr curTipOff() const { return m_tipOff; }
    const QList<QStringList> &chooseArray() const { return m_chooseArray; }
    const std::optional<QList<PhotographColumn>> &netColumns() const { return m_netColumns; }
    Button *publishBtn() const { return m_publishBtn; }
    Button *backButton() const { return m_back; }
    DDownListView *dropDownView() const { return m_dropDown; }
    QLineEdit *titleField() const { return m_titleField; }
    QPlainTextEdit *textView() const { return m_textView; }
    Label *placeholderLabel() const { return m_placeholderLabel; }
    Label *locationLabel() const { return m_locationLabel; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *phoneField() const { return m_phoneField; }
    ImagesPickerCell *picturesCell() const { return m_pictures; }
    QWidget *rowWidget(Row row) const { return m_rows.value(int(row)); }
    bool isLifted() const { return m_lifted; }

    int numberOfSections() override;
    int numberOfRowsInSection(int section) override;
    std::optional<QString> titleInSection(int section, int index) override;
    int defaultShowSection(int) override { return 0; }
    void chooseAtSection(int section, int index) override;

    void publishAction();
    void tapPlace();
    void addPictures();
    void hideKeyboarder();
    void showError(const QString &message);
    void animateTextFild(bool up);
    void backAction();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    void buildColumnRow();
    void columnsArrived(const std::optional<QList<PhotographColumn>> &columns);
    void columnsUnavailable();
    void reloadPictures();

    TipOffPtr m_tipOff;
    QList<QStringList> m_chooseArray;
    std::optional<QList<PhotographColumn>> m_netColumns;
    QWidget *m_body = nullptr;
    ScrollView *m_table = nullptr;
    QList<QWidget *> m_rows;
    Button *m_publishBtn = nullptr;
    Button *m_back = nullptr;
    DDownListView *m_dropDown = nullptr;
    QLineEdit *m_titleField = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    Label *m_placeholderLabel = nullptr;
    Label *m_locationLabel = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_phoneField = nullptr;
    ImagesPickerCell *m_pictures = nullptr;
    bool m_lifted = false;
    bool m_observing = false;
};
