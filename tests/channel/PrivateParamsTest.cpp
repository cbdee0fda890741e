// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateParams.h"

#include <gtest/gtest.h>

TEST(PrivateParams, RoundTripAnyText)
{
    // Separators, escapes, a repeated name, an empty value and control characters all survive the
    // round trip.
    const ParamPairs pairs = {{"ks-cookie", "a=1; b=2&c=%41 d"}, {"ks-cookie", ""}, {"x y", "\n\t"}};
    EXPECT_EQ(DecodePrivateParams(EncodePrivateParams(pairs)), pairs);
    EXPECT_TRUE(DecodePrivateParams("").empty());
    // A pair with an empty name and a pair with no '=' are both dropped.
    EXPECT_TRUE(DecodePrivateParams("=nameless&novalue").empty());
}

TEST(PrivateParams, CookiesAreSecret)
{
    EXPECT_TRUE(IsPrivateParam("ks-cookie"));
    // Matching ignores case but needs the whole name, not a prefix.
    EXPECT_TRUE(IsPrivateParam("KS-COOKIE"));
    EXPECT_FALSE(IsPrivateParam("ks-cookiejar"));
    EXPECT_FALSE(IsPrivateParam("src"));
}
