#pragma once

#include "net/models/TipOff.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class Button;
class ImagesPickerCell;
class Label;
class QLineEdit;
class QPlainTextEdit;
class ScrollView;

// What the three board forms share: a column of fixed rows (content, place, pictures, name and
// telephone, note, guide link) over board grey, one draft per form, checks that store the text
// as typed, the place row, the picture row, the keyboard lift of the contact fields and the
// one-second message overlay. Each form says which rows it has and how far it lifts.
class BoardFormView : public QWidget
{
    Q_OBJECT
public:
    enum class Row { Title, Content, Place, Pictures, Target, Contact, Note, Guide };

    static inline const QString LocationFailText = QStringLiteral("获取地理位置失败，请打开位置服务");
    static inline const QString ContentEmptyText = QStringLiteral("内容不能为空");
    static inline const QString EmptiedHint = QStringLiteral("内容，把问题描述明确哦~");
    // Whom a complaint is about, when the reader names anyone, leads its content on a line of
    // its own: the submission has no field of its own for it.
    static inline const QString TargetPrefix = QStringLiteral("投诉对象：");
    static inline const QString GuidePath = QStringLiteral("/zorv/xw.html");
    static constexpr int ErrorMs = 1000;
    static constexpr int LiftMs = 300;
    static constexpr int Finger = 44; // the least a control gives a finger, either way
    static inline const QColor BoardGrey{241, 241, 241};
    static inline const QColor LineGrey{233, 233, 233};

    struct Layout {
        QList<Row> rows;
        QString contentHint;
        QString note;
        int lift = 0;
        int contactFont = 14;
        int contactRowHeight = 50;
        int picturesHeight = 180;
        QString typeValue;
    };

    ~BoardFormView() override;

    TipOffPtr curTipOff() const { return m_tipOff; }
    // Sets the kind ("1", "2" or "3") and hands the draft over.
    TipOffPtr getCurrentTipOff();

    // Checks: each drops the keyboard, stores the text as typed on success and returns it;
    // otherwise shows the message and returns nothing. The content is stored behind the
    // complaint target's line when there is one.
    std::optional<QString> getContent();

    void hideKeyboarder();
    void showError(const QString &message);
    // Fills the place from the stored last place, or shows why it cannot.
    void tapPlace();
    void addPictures();
    void GoTousuzhilanAction();
    void animateTextFild(bool up);

    static QString guideUrl();
    // The text a check measures: white space and line breaks dropped at both ends.
    static QString trimmedForCheck(const QString &text) { return text.trimmed(); }

    const Layout &layout() const { return m_layout; }
    int liftDistance() const { return m_layout.lift; }
    bool isLifted() const { return m_lifted; }
    // The top of a row inside the form, or -1 when the form has no such row.
    int rowTop(Row row) const;
    QWidget *rowWidget(Row row) const;

    QLineEdit *titleField() const { return m_titleField; }
    QPlainTextEdit *textView() const { return m_textView; }
    Label *placeholderLabel() const { return m_placeholderLabel; }
    Label *locationLabel() const { return m_locationLabel; }
    QLineEdit *complainField() const { return m_complainField; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *phoneField() const { return m_phoneField; }
    ImagesPickerCell *picturesCell() const { return m_pictures; }
    Button *guideButton() const { return m_guide; }
    ScrollView *table() const { return m_table; }

protected:
    BoardFormView(const QRect &frame, Layout layout, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    QWidget *makeRow(Row row, int top, int width);
    QLineEdit *contactField(QWidget *row, int x, int width, const QString &placeholder);
    void contentChanged();
    void reloadPictures();

    Layout m_layout;
    TipOffPtr m_tipOff;
    ScrollView *m_table = nullptr;
    QList<std::pair<Row, QWidget *>> m_rows;
    QLineEdit *m_titleField = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    Label *m_placeholderLabel = nullptr;
    Label *m_locationLabel = nullptr;
    QLineEdit *m_complainField = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_phoneField = nullptr;
    ImagesPickerCell *m_pictures = nullptr;
    Button *m_guide = nullptr;
    bool m_lifted = false;
    int m_restY = 0;
};
