#include "platform/os/wifi_name.h"

#include <windows.h>
#include <wlanapi.h>

namespace molv::os {
namespace {

// wlanapi.dll is absent where the WLAN service is not installed (servers, some images), so it is
// loaded when asked for instead of being linked.
struct WlanApi {
    using Open = DWORD(WINAPI*)(DWORD, PVOID, PDWORD, PHANDLE);
    using Close = DWORD(WINAPI*)(HANDLE, PVOID);
    using Enum = DWORD(WINAPI*)(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST*);
    using Query = DWORD(WINAPI*)(HANDLE, const GUID*, WLAN_INTF_OPCODE, PVOID, PDWORD, PVOID*, PWLAN_OPCODE_VALUE_TYPE);
    using Free = VOID(WINAPI*)(PVOID);

    HMODULE module = nullptr;
    Open open = nullptr;
    Close close = nullptr;
    Enum enumInterfaces = nullptr;
    Query query = nullptr;
    Free free = nullptr;

    WlanApi() {
        module = LoadLibraryExW(L"wlanapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return;
        open = reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(module, "WlanOpenHandle")));
        close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(module, "WlanCloseHandle")));
        enumInterfaces = reinterpret_cast<Enum>(reinterpret_cast<void*>(GetProcAddress(module, "WlanEnumInterfaces")));
        query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(module, "WlanQueryInterface")));
        free = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(module, "WlanFreeMemory")));
    }
    ~WlanApi() {
        if (module) FreeLibrary(module);
    }
    bool usable() const { return open && close && enumInterfaces && query && free; }
};

} // namespace

std::optional<std::string> currentWifiName() {
    WlanApi api;
    if (!api.usable()) return std::nullopt;
    DWORD version = 0;
    HANDLE client = nullptr;
    if (api.open(2, nullptr, &version, &client) != ERROR_SUCCESS) return std::nullopt;

    std::optional<std::string> name;
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    if (api.enumInterfaces(client, nullptr, &list) == ERROR_SUCCESS && list) {
        for (DWORD i = 0; i < list->dwNumberOfItems && !name; ++i) {
            const WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
            if (info.isState != wlan_interface_state_connected) continue;
            DWORD size = 0;
            PVOID data = nullptr;
            WLAN_OPCODE_VALUE_TYPE type{};
            if (api.query(client, &info.InterfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size, &data,
                          &type) != ERROR_SUCCESS ||
                !data)
                continue;
            const auto* connection = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
            const DOT11_SSID& ssid = connection->wlanAssociationAttributes.dot11Ssid;
            const ULONG length = ssid.uSSIDLength <= DOT11_SSID_MAX_LENGTH ? ssid.uSSIDLength : DOT11_SSID_MAX_LENGTH;
            if (length > 0) name = std::string(reinterpret_cast<const char*>(ssid.ucSSID), length);
            api.free(data);
        }
        api.free(list);
    }
    api.close(client, nullptr);
    return name;
}

} // namespace molv::os
