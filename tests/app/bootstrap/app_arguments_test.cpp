/*
 * Checks against a table of argument lists that the tray flag is found alone or among other
 * arguments, but not with a value, a longer name, capitals, one dash or a leading space.
 */
#include "app/bootstrap/app_arguments.h"

#include <gtest/gtest.h>

using quillora::AppArguments;

TEST(AppArguments, TrayFlagCountsOnlyAsTheExactWholeArgument) {
    const std::pair<QStringList, bool> cases[] = {
        {{}, false},
        {{"--tray"}, true},
        {{"--verbose", "--tray", "x"}, true},
        {{"--tray=1"}, false},
        {{"--trayicon"}, false},
        {{"--TRAY"}, false},
        {{"-tray"}, false},
        {{" --tray"}, false},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(AppArguments::hasTrayFlag(arguments), expected) << arguments.join(' ').toStdString();
}
