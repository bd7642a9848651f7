#pragma once

#include <QString>

// Whether a form may open the camera or the photo library; when not, the reader is told why in
// an alert. True means the picker may open.
class CameraHelper
{
public:
    static inline const QString NoCameraText = QStringLiteral("该设备不支持拍照");
    static inline const QString CameraSettingText =
        QStringLiteral("请在iPhone的“设置->隐私->相机”中打开本应用的访问权限");
    static inline const QString PhotoSettingText =
        QStringLiteral("请在iPhone的“设置->隐私->照片”中打开本应用的访问权限");

    static bool checkCameraAuthorizationStatus();
    static bool checkPhotoLibraryAuthorizationStatus();
    // "提示" with the text and "知道了".
    static void showSettingAlertStr(const QString &text);
};
