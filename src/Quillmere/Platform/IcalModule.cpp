// The module quillmere-ical: iCalendar files taken apart with libical (Platform/IcalModule.h).

#include "Platform/IcalModule.h"

#include <libical/ical.h>

#include <memory>

using namespace Platform::IcalModule;

namespace {

// Freeing a component also frees everything below it, so only the root of a parsed file is held
// through this deleter.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// The parsed file, kept for its VTIMEZONEs.
struct File {
    ComponentPtr root;
    // Borrowed pointers into root's tree, or root itself; they must not be freed on their own.
    std::vector<icalcomponent*> vcalendars;
};

// Decodes UTF-8 and maps a null pointer, libical's answer for an absent property, to a null
// QString.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

std::string valueOf(icalproperty* property)
{
    // The string belongs to libical, which may reuse its buffer on later calls, so it is copied at
    // once.
    const char* value = icalproperty_get_value_as_string(property);
    return value ? std::string(value) : std::string();
}

Time timeOf(icalproperty* property)
{
    icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = param ? icalparameter_get_tzid(param) : nullptr;
    return {valueOf(property), tzid ? std::string(tzid) : std::string()};
}

Event readEvent(icalcomponent* event)
{
    Event e;
    e.uid = text(icalcomponent_get_uid(event));
    e.title = text(icalcomponent_get_summary(event));
    e.location = text(icalcomponent_get_location(event));
    e.notes = text(icalcomponent_get_description(event));
    if (icalproperty* url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
        e.url = text(icalproperty_get_url(url));
    e.sequence = icalcomponent_get_sequence(event);
    e.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    // The optional fields stay empty when a property is absent, which lets the reader tell a
    // missing DTEND from one it cannot parse.
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY))
        e.start = timeOf(p);
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
        e.end = timeOf(p);
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        e.duration = valueOf(p);
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
        e.recurrenceId = timeOf(p);
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
        e.rule = valueOf(p);
    // EXDATE may occur many times, unlike the properties above, of which the first is taken.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        e.exceptions.push_back(timeOf(p));
    return e;
}

} // namespace

// On failure the File is freed on return and neither out nor handle has been written; on Ok the
// caller owns the handle.
extern "C" Q_DECL_EXPORT ParseResult quillmere_ical_parse(const QByteArray* data, Calendar* out, void** handle)
{
    auto file = std::make_unique<File>();
    file->root.reset(icalparser_parse_string(data->constData()));
    if (!file->root)
        return ParseResult::NotICalendar;
    icalcomponent* root = file->root.get();
    // A file with one VCALENDAR parses to that component; with several top-level components
    // libical wraps them in a root of another kind, whose children are searched instead.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        file->vcalendars.push_back(root);
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            file->vcalendars.push_back(c);
    }
    if (file->vcalendars.empty())
        return ParseResult::NoCalendar;
    icalcomponent* first = file->vcalendars.front();
    for (icalproperty* p = icalcomponent_get_first_property(first, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(first, ICAL_ANY_PROPERTY))
        out->properties.emplace_back(text(icalproperty_get_property_name(p)).toUpper(), valueOf(p));
    for (icalcomponent* calendar : file->vcalendars) {
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            out->events.push_back(readEvent(e));
    }
    *handle = file.release();
    return ParseResult::Ok;
}

extern "C" Q_DECL_EXPORT void quillmere_ical_close(void* handle)
{
    delete static_cast<File*>(handle);
}

// Asks the calendars in file order, so the first one that defines the TZID decides. The zone
// belongs to the parsed tree and must not be used after close.
extern "C" Q_DECL_EXPORT void* quillmere_ical_zone(void* handle, const char* tzid)
{
    for (icalcomponent* calendar : static_cast<File*>(handle)->vcalendars) {
        if (icaltimezone* zone = icalcomponent_get_timezone(calendar, tzid))
            return zone;
    }
    return nullptr;
}

// Splits wall into date and time fields as if it were UTC, then reads those fields in zone. For a
// zone one hour ahead of UTC, wall 43200 (12:00 on 1 January 1970) gives 39600, which is 11:00
// UTC.
extern "C" Q_DECL_EXPORT qint64 quillmere_ical_instant(void* zone, qint64 wall)
{
    const icaltimetype fields =
        icaltime_from_timet_with_zone(static_cast<time_t>(wall), 0, icaltimezone_get_utc_timezone());
    return icaltime_as_timet_with_zone(fields, static_cast<icaltimezone*>(zone));
}
