#pragma once

#include "platform/controllers/ViewController.h"
#include "ui/DropDownChoose.h"

#include <QStringList>

class AdviceView;
class BoardFormView;
class Button;
class ComplainView;
class ConsultView;
class DropDownListView;

// The submission screen of the board: the complaint, consultation and suggestion forms in one
// place, the kind switched by the drop-down at the top. "提交" has the visible form check its
// inputs and sends its draft; a successful send returns to the root screen and opens the
// reader's own board items. After a failed send "提交" works again and everything typed stays.
class ConsultViewController : public ViewController, public DropDownChooseDataSource, public DropDownChooseDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 64;
    static constexpr int CloseDelayMs = 1000;
    static inline const QString BackTitle = QStringLiteral("温馨提示");
    static inline const QString BackMessage = QStringLiteral("所编辑内容将丢失，确认取消吗？");

    explicit ConsultViewController(int type = 0, QObject *parent = nullptr);
    ~ConsultViewController() override;
    static ConsultViewController *initWithType(int type);

    int mType() const { return m_type; }
    ComplainView *complainView() const { return m_complainView; }
    ConsultView *consultView() const { return m_consultView; }
    AdviceView *adviceView() const { return m_adviceView; }
    BoardFormView *visibleForm() const;
    Button *publishBtn() const { return m_publishBtn; }
    Button *backButton() const { return m_back; }
    DropDownListView *dropDown() const { return m_dropDown; }
    const QStringList &chooseArray() const { return m_chooseArray; }

    int numberOfSections() override { return 1; }
    int numberOfRowsInSection(int) override { return int(m_chooseArray.size()); }
    std::optional<QString> titleInSection(int section, int index) override;
    int defaultShowSection(int) override { return 0; }
    void chooseAtSection(int section, int index) override;

    void publishAction();
    void backHome();
    void closeCurrentView();
    void CloseKeyBroad();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    bool checkVisibleForm();

    int m_type = 0;
    QStringList m_chooseArray;
    ComplainView *m_complainView = nullptr;
    ConsultView *m_consultView = nullptr;
    AdviceView *m_adviceView = nullptr;
    Button *m_publishBtn = nullptr;
    Button *m_back = nullptr;
    DropDownListView *m_dropDown = nullptr;
    bool m_observing = false;
};
