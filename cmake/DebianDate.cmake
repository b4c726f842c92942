# debian_date(ISO_DATE VARIABLE): sets VARIABLE to the day ISO_DATE (YYYY-MM-DD) written as a
# Debian changelog writes dates (RFC 2822), at midnight UTC: "Wed, 16 Dec 2026 00:00:00 +0000".
function(debian_date isoDate variable)
    if(NOT isoDate MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "debian_date: ${isoDate} is not a date like 2026-12-16")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(twoDigitDay ${CMAKE_MATCH_3})
    # Numbers without their leading zero, so that no one reads them as octal.
    string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^0" "" day "${twoDigitDay}")
    # The day of the week by Sakamoto's method: 0 is Sunday.
    set(monthOffsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR monthIndex "${month} - 1")
    list(GET monthOffsets ${monthIndex} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday
         "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekdayName)
    list(GET months ${monthIndex} monthName)
    set(${variable} "${weekdayName}, ${twoDigitDay} ${monthName} ${year} 00:00:00 +0000"
        PARENT_SCOPE)
endfunction()
