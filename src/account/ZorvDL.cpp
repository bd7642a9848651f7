#include "account/ZorvDL.h"

#include "platform/core/DataFolders.h"
#include "platform/core/Preferences.h"
#include "platform/core/PropertyList.h"
#include "shell/ClassRegistry.h"

static const ClassRegistry::Registration<ZorvDL> registration;

ZorvDL::ZorvDL(QObject *parent)
    : TitledScreen(QStringLiteral("登录"), LeftButton::Back, parent)
{
}

bool ZorvDL::writeUserDateInfile(const QString &name, const QString &userId, const QString &token,
                                 const QString &photo, const QString &tel, const QString &userAgent)
{
    const QVariantMap record{{QStringLiteral("UID"), userId},       {QStringLiteral("UserName"), name},
                             {QStringLiteral("token"), token},      {QStringLiteral("photo"), photo},
                             {QStringLiteral("Nick"), name},        {QStringLiteral("telephone"), tel},
                             {QStringLiteral("user_agent"), userAgent}};
    const bool written = PropertyList::write(DataFolders::documentsFile(QStringLiteral("UserInfo.plist")), record,
                                             PropertyList::Access::OwnerOnly);
    Preferences &prefs = Preferences::instance();
    prefs.setValue(QStringLiteral("UID"), userId);
    prefs.setValue(QStringLiteral("UserName"), name);
    prefs.setValue(QStringLiteral("token"), token);
    prefs.setValue(QStringLiteral("photo"), photo);
    prefs.setValue(QStringLiteral("Nick"), name);
    prefs.setValue(QStringLiteral("user_agent"), userAgent);
    return written;
}
