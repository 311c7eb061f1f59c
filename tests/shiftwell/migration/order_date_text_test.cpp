// The CreationDate text of "Transferring orders for date: " lines.
#include <gtest/gtest.h>

#include "shiftwell/migration/order_date_text.h"
#include "world/orders_database.h"

namespace {

using shiftwell::migration::orderDateText;
using world::jetDate;

TEST(OrderDateText, ShortDateWithTheTimeOfDayUnlessMidnight) {
    struct Case {
        jet::Value value;
        const char* text;
    };
    // Times are 12-hour with seconds and AM/PM, and only exact midnight drops the time. So 0:00:01
    // shows as 12:00:01 AM and noon as 12:00:00 PM.
    const Case cases[] = {
        {jetDate(2008, 3, 14), "3/14/2008"},
        {jetDate(2008, 3, 14, 17, 5, 9), "3/14/2008 5:05:09 PM"},
        {jetDate(2008, 12, 1, 9, 30, 0), "12/1/2008 9:30:00 AM"},
        {jetDate(2008, 3, 14, 0, 0, 1), "3/14/2008 12:00:01 AM"},
        {jetDate(2008, 3, 14, 12, 0, 0), "3/14/2008 12:00:00 PM"},
        {jetDate(1899, 12, 30), "12/30/1899"},
        {jetDate(1850, 6, 1, 6, 0, 0), "6/1/1850 6:00:00 AM"},
        {jet::Value(jet::Value::dateTime({39521.9999999})), "3/15/2008"},  // rounds to midnight
        {jet::Value::null(), ""},
        {jet::Value::text("03/14/08"), "03/14/08"},
    };
    for (const Case& c : cases) {
        // A Null gives empty text, and a Text value comes back as stored, unparsed.
        EXPECT_EQ(orderDateText(c.value), c.text);
    }
}

}  // namespace
