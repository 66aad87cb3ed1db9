#include "system/file_identity.h"

#include <windows.h>

#include <filesystem>

namespace {

// The path's UTF-16 units in upper case, as NTFS and FAT compare names
// (CharUpperBuffW maps each unit by itself, as the file system's upcase
// table does), as bytes of the key.
std::string case_folded(std::wstring wide)
{
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

}  // namespace

std::string file_identity_key(const std::string& resolved)
{
    const std::wstring wide = std::filesystem::path(resolved).wstring();
    // No access asked for, only the attributes: any file that exists opens,
    // whoever else holds it; backup semantics open a directory too.
    const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return case_folded(wide);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return case_folded(wide);
    // A leading NUL keeps the identities apart from the paths.
    return std::string(1, '\0') + std::to_string(info.dwVolumeSerialNumber) + ":" +
           std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow);
}

path_look look_at_path(const std::string&)
{
    // The identity needs the file opened by its resolved path.
    return {};
}
