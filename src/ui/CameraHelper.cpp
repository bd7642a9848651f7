/*
 * Checks camera hardware and camera or photo permissions before a picker opens. When a check
 * fails, it shows a one-button alert with the reason and returns false.
 */
#include "ui/CameraHelper.h"

#include "platform/controllers/AlertView.h"
#include "platform/controllers/MediaPicker.h"
#include "platform/core/PermissionService.h"

namespace {
bool refused(PermissionService::Resource resource)
{
    const auto status = PermissionService::current().status(resource);
    // Not asked yet counts as allowed: the platform asks the reader itself the first time.
    return status == PermissionService::Status::Restricted || status == PermissionService::Status::Denied;
}
}

bool CameraHelper::checkCameraAuthorizationStatus()
{
    // Hardware is checked before permission, so a device without a camera gets the no-camera text
    // rather than the settings text.
    if (!MediaPicker::current().isCameraAvailable()) {
        showSettingAlertStr(NoCameraText);
        return false;
    }
    if (refused(PermissionService::Resource::Camera)) {
        showSettingAlertStr(CameraSettingText);
        return false;
    }
    return true;
}

bool CameraHelper::checkPhotoLibraryAuthorizationStatus()
{
    // The library has no hardware check; only a restricted or denied status stops it.
    if (refused(PermissionService::Resource::PhotoLibrary)) {
        showSettingAlertStr(PhotoSettingText);
        return false;
    }
    return true;
}

// The alert is made without a parent and shown; no pointer to it is kept here.
void CameraHelper::showSettingAlertStr(const QString &text)
{
    (new AlertView(QStringLiteral("提示"), text, QStringLiteral("知道了")))->show();
}
