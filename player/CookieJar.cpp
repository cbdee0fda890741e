// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CookieJar.h"

#include "UrlText.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One week in seconds (604800), used for cookies whose expiry field is zero.
constexpr time_t kDefaultCookieLifetime = 7 * 24 * 3600;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// A file at path that this user may replace: a regular file of its own.
bool IsOwnRegularFile(const struct stat& info)
{
    // The file must be a regular file owned by the effective user; a link, directory or another
    // user's file is never unlinked.
    return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    // A file that cannot be opened yields "", so Get finds no cookies and AddLines has no old
    // lines to load.
    return text.str();
}

// The complete lines of a text; a last line without a line feed is left out.
std::vector<std::string> CompleteLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Example: "a\nb" gives only "a", because the unterminated "b" is dropped.
    return lines;
}

// Pieces of the host's cookie list: each runs to a ';', the next starts two
// characters later (after "; "); text after the last ';' is not a cookie.
std::vector<std::string> CookiePieces(const std::string& cookies)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end = cookies.find(';'); end != std::string::npos && start <= cookies.size();
         end = cookies.find(';', start)) {
        pieces.push_back(cookies.substr(start, end - start));
        // Example with "a=1; b=2;": the first ';' at 3 gives "a=1" and start 5; the ';' at 8 gives
        // "b=2" and start 10, which is past the size 9, so the loop ends.
        start = end + 2;
        if (start > cookies.size())
            break;
    }
    return pieces;
}

} // namespace

std::string CookieJar::PathForProcess(unsigned long pid)
{
    char path[64];
    // The pid is written in decimal; 64 bytes is room enough for the prefix, an unsigned long and
    // the suffix.
    std::snprintf(path, sizeof path, "/tmp/ks-fw-cookie-%lu.dmp", pid);
    return path;
}

bool CookieJar::Create(const std::string& newPath)
{
    // Any earlier jar is deleted first, so a failed Create leaves the player with no jar.
    Remove();
    struct stat info;
    // lstat does not follow a link, so a planted link is judged as a link and refused.
    if (lstat(newPath.c_str(), &info) == 0) {
        if (!IsOwnRegularFile(info)) {
            std::fprintf(stderr, "cookie jar %s is not ours; no cookies are kept\n", newPath.c_str());
            return false;
        }
        unlink(newPath.c_str());
    }
    // O_EXCL with O_NOFOLLOW fails if anything reappeared at the path after the unlink, and 0600
    // keeps the file owner-only.
    const int fd = open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "cannot create cookie jar %s: %s\n", newPath.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    // The path is stored before removed is cleared, so Path and Get never see a cleared flag with
    // an old path.
    path = newPath;
    removed = false;
    return true;
}

void CookieJar::Remove()
{
    // exchange makes sure only the first caller after Create unlinks, even when two threads call
    // at once.
    if (!removed.exchange(true))
        unlink(path.c_str());
}

std::string CookieJar::Get(const std::string& domain) const
{
    if (removed)
        return std::string();
    std::string result;
    for (std::string line : CompleteLines(ReadFile(path))) {
        const size_t first = line.find_first_not_of(" \t");
        line.erase(0, first == std::string::npos ? line.size() : first);
        // Leading blanks are stripped first; blank lines, comment lines and lines of five
        // characters or fewer are skipped.
        if (line.empty() || line[0] == '#' || line.size() <= 5)
            continue;
        const std::vector<std::string> fields = url_text::Tokenize(line, " \t");
        // The domain is matched as a substring of the first field, and the last two fields are
        // taken as the name and the value.
        if (fields.size() >= 2 && fields[0].find(domain) != std::string::npos)
            result += fields[fields.size() - 2] + "=" + fields.back() + "; ";
    }
    return result;
}

void CookieJar::AddLines(const std::vector<std::string>& lines)
{
    if (removed)
        return;
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return;
    CURL* h = handle.get();
    // The jar's own lines go in first, one by one: given as a cookie file,
    // libcurl would read the jar again when it writes it and keep each
    // cookie twice.
    for (const std::string& line : CompleteLines(ReadFile(path)))
        curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    // The jar is named after the old lines are in, so they are written back together with the new
    // ones.
    curl_easy_setopt(h, CURLOPT_COOKIEJAR, path.c_str());
    for (const std::string& line : lines)
        curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    // "FLUSH" makes libcurl write the whole cookie store to the jar now.
    curl_easy_setopt(h, CURLOPT_COOKIELIST, "FLUSH");
}

std::string CookieJar::Set(const std::string& text, const std::string& domain)
{
    std::string line = "Set-Cookie: " + text;
    // This matches both "Domain=" and "domain="; without either, the cookie is filed under domain.
    if (line.find("omain=") == std::string::npos)
        line += ";domain=" + domain + ";";
    const size_t size = line.size();
    // A line ending in ';' or in "; " is left as it is. For example, "a=1; Domain=x.org" gets a
    // ';' added.
    if (line[size - 1] != ';' && line[size - 2] != ';')
        line += ";";
    AddLines({line});
    return Get(domain);
}

void CookieJar::Preset(const std::string& cookies, const std::string& domain)
{
    std::vector<std::string> lines;
    for (const std::string& piece : CookiePieces(cookies))
        lines.push_back("Set-Cookie: " + piece + "; Domain=" + domain + "; path=/");
    AddLines(lines);
}

bool LoadCookieFile(const std::string& path, const CookieSink& sink)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = url_text::Tokenize(line, "\t");
        // Only lines with exactly the seven Netscape fields are used: domain, flag, path, secure,
        // expiry, name and value.
        if (fields.size() != 7)
            continue;
        time_t expiry = static_cast<time_t>(std::strtoll(fields[4].c_str(), nullptr, 10));
        // A zero expiry, which also results when the field is not a number, becomes a week from
        // now.
        if (expiry == 0)
            expiry = time(nullptr) + kDefaultCookieLifetime;
        sink(fields[0], fields[5], fields[6], expiry);
    }
    // True once the file opened, even if no line in it was used.
    return true;
}
