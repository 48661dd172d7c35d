#pragma once
/// Where the cloud database lives. The first of these that is set wins: the command line
/// (--cloud-url), the environment (VELMORA_CLOUD_URL), the preference "cloud_url"; otherwise
/// the embedded tree of JSON files under assets/cloud, read through the same client, so the
/// game works offline out of the box. Only http://, https:// and file:// addresses are taken;
/// another is refused with a log line and the next source is asked.
#include <string>
#include <string_view>

class CloudSettings {
public:
    static constexpr const char* PreferenceKey = "cloud_url";
    static constexpr const char* EnvironmentVariable = "VELMORA_CLOUD_URL";

    static void setCommandLineAddress(std::string address);
    static std::string databaseAddress();
    /// file:// address of assets/cloud.
    static std::string embeddedAddress();
    static bool isAcceptable(std::string_view address);
    /// "https://host/x" for a relative reference "x" against a base (an image beside the
    /// database); absolute http(s) addresses are returned as they are, file addresses only
    /// against a file:// base; anything else is empty.
    static std::string resolve(const std::string& base, const std::string& reference);
};
