/*
 * current() answers with the installed service, or else a function-local DesktopPermissionService
 * made on first use. The fake keeps one status per resource in a map.
 */
#include "platform/core/PermissionService.h"

namespace {
PermissionService *g_currentPermissionService = nullptr;
}

PermissionService &PermissionService::current()
{
    static DesktopPermissionService desktop;
    return g_currentPermissionService ? *g_currentPermissionService : desktop;
}

void PermissionService::setCurrent(PermissionService *service) { g_currentPermissionService = service; }

std::optional<PermissionService::Status> FakePermissionService::status(Resource resource) const
{
    const auto it = m_states.find(resource);
    if (it == m_states.end())
        return std::nullopt;
    return it->second;
}

void FakePermissionService::set(Resource resource, std::optional<Status> status)
{
    if (status)
        m_states[resource] = *status;
    else
        m_states.erase(resource);
}
