// Systemtexte der Codes, die die Ersatzplattform selbst erzeugt; Windows' englische
// Fassung, damit Protokolle beider Plattformen gleich aussehen.
#include "plattform/system.h"

namespace plattform {

// Searches the table in order and returns the text of the first matching code. An unlisted code
// gives an empty Breittext, so callers must handle a missing message. Some messages appear under
// two different codes with identical wording.
Breittext systemmeldung(std::uint32_t code) {
    // Pairs a numeric code with a static UTF-16 text.
    struct Eintrag {
        std::uint32_t code;
        const char16_t* text;
    };
    // Built once and never changed; each text ends with a carriage return and line feed, like the
    // system's own.
    static const Eintrag tabelle[] = {
        {0x00000000u, u"The operation completed successfully.\r\n"},
        {0x00000002u, u"The system cannot find the file specified.\r\n"},
        {0x00000003u, u"The system cannot find the path specified.\r\n"},
        {0x00000005u, u"Access is denied.\r\n"},
        {0x00000057u, u"The parameter is incorrect.\r\n"},
        {0x80070002u, u"The system cannot find the file specified.\r\n"},
        {0x80070003u, u"The system cannot find the path specified.\r\n"},
        {0x80070005u, u"Access is denied.\r\n"},
        {0x80070006u, u"The handle is invalid.\r\n"},
        {0x80070020u, u"The process cannot access the file because it is being used by another process.\r\n"},
        {0x8007000Eu, u"Not enough memory resources are available to complete this operation.\r\n"},
        {0x80070057u, u"The parameter is incorrect.\r\n"},
        {0x80004001u, u"Not implemented\r\n"},
        {0x80004002u, u"No such interface supported\r\n"},
        {0x80004005u, u"Unspecified error\r\n"},
        {0x887A0001u, u"The application made a call that is invalid. Either the parameters of the call or the state of some object was incorrect.\r\n"},
        {0x887A0002u, u"The object was not found. If calling IDXGIFactory::EnumAdaptes, there is no adapter with the specified ordinal.\r\n"},
        {0x887A0004u, u"The device does not support this operation.\r\n"},
        {0x887A0005u, u"The GPU device instance has been suspended. Use GetDeviceRemovedReason to determine the appropriate action.\r\n"},
        {0x887A0006u, u"The GPU will not respond to more commands, most likely because of an invalid command passed by the calling application.\r\n"},
        {0x887A0007u, u"The GPU will not respond to more commands, most likely because some other application submitted invalid commands.\r\n"},
        {0x887A0020u, u"An internal issue prevented the driver from carrying out the specified operation.\r\n"},
    };
    // A linear scan, which is enough for a table of this size.
    for (const auto& e : tabelle)
        if (e.code == code) return e.text;
    // Reached only for codes missing from the table.
    return {};
}

}  // namespace plattform
