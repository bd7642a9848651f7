#pragma once

#include <map>
#include <optional>

// Whether the app may use the camera and read the photo library. The desktop asks nobody, so the
// app's own service answers "authorized" for both; tests install a FakePermissionService.
class PermissionService
{
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    enum class Resource { Camera, PhotoLibrary };

    virtual ~PermissionService() = default;
    // Nothing when the platform cannot tell.
    virtual std::optional<Status> status(Resource resource) const = 0;

    static PermissionService &current();
    // Installs `service` (not owned); nullptr restores the desktop one.
    static void setCurrent(PermissionService *service);
};

class DesktopPermissionService : public PermissionService
{
public:
    std::optional<Status> status(Resource) const override { return Status::Authorized; }
};

// Answers what a test set; a resource never set answers "cannot tell".
class FakePermissionService : public PermissionService
{
public:
    std::optional<Status> status(Resource resource) const override;
    void set(Resource resource, std::optional<Status> status);

private:
    std::map<Resource, Status> m_states;
};
