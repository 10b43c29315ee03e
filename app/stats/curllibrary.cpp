// libcurl is opened when the usage mail is first sent, not when the program
// starts: with the TLS, SSH, LDAP and SASL libraries it brings in it cost
// every start its loading and relocation, for a mail that most sessions
// never send. The program is not linked with it: each libcurl function the
// mail calls is defined here, and forwards to libcurl's own, found once with
// dlsym.
//
// When libcurl cannot be opened, one warning says why, and the calls fail
// the way libcurl reports a failure (no handle, CURLE_FAILED_INIT), which
// the mail reports as its own failure.

#include <curl/curl.h>

#include <QDebug>

#include <cstdarg>
#include <dlfcn.h>
#include <type_traits>

namespace {

// The soname of the version the program was built against.
constexpr const char* curlSoname = "libcurl.so.4";

void* curlLibrary()
{
    static void* const opened = [] {
        void* handle = ::dlopen(curlSoname, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            qWarning().noquote() << QStringLiteral("libcurl could not be opened (%1): no mail can be sent")
                                        .arg(QString::fromLocal8Bit(::dlerror()));
        return handle;
    }();
    return opened;
}

void* curlSymbol(const char* name)
{
    void* const handle = curlLibrary();
    if (!handle)
        return nullptr;
    void* const found = ::dlsym(handle, name);
    if (!found)
        qWarning().noquote() << QStringLiteral("%1 has no %2").arg(QString::fromLatin1(curlSoname), QString::fromLatin1(name));
    return found;
}

template <typename T>
T curlUnavailable()
{
    if constexpr (std::is_void_v<T>)
        return;
    else if constexpr (std::is_pointer_v<T>)
        return nullptr;
    else
        return CURLE_FAILED_INIT;
}

} // namespace

// The library's function, looked up at the first call of its forwarder. The
// name is in parentheses: curl.h may define a checking macro of the same
// name.
#define OV_CURL_FORWARD(result, name, parameters, arguments)                                     \
    result(name) parameters                                                                       \
    {                                                                                             \
        static const auto real = reinterpret_cast<decltype(&(name))>(curlSymbol(#name));          \
        if (!real)                                                                                \
            return curlUnavailable<result>();                                                     \
        return real arguments;                                                                    \
    }

extern "C" {

OV_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags))
OV_CURL_FORWARD(CURL*, curl_easy_init, (void), ())
OV_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * curl), (curl))
OV_CURL_FORWARD(void, curl_easy_cleanup, (CURL * curl), (curl))
OV_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code))
OV_CURL_FORWARD(struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* string), (list, string))
OV_CURL_FORWARD(void, curl_slist_free_all, (struct curl_slist * list), (list))

// An option's one value is read as the type its number names (libcurl's own
// numbering: longs below 10000, then object pointers, function pointers,
// curl_off_t and blobs), and passed on as that type.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    static const auto real = reinterpret_cast<decltype(&(curl_easy_setopt))>(curlSymbol("curl_easy_setopt"));
    if (!real)
        return CURLE_FAILED_INIT;
    // The option is an enum whose type is an int or unsigned int, as its
    // promoted type is, so va_start reads past it correctly; the compiler
    // warns of enums in general.
    static_assert(sizeof(CURLoption) == sizeof(int), "CURLoption is promoted to an int");
    va_list values;
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(values, option);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = real(curl, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = real(curl, option, va_arg(values, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = real(curl, option, va_arg(values, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        code = real(curl, option, va_arg(values, curl_off_t));
    else
        code = real(curl, option, va_arg(values, void*));
    va_end(values);
    return code;
}

} // extern "C"
