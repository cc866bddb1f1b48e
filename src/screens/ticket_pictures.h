#pragma once
// The pictures of the ticket screen, its question view and the review of an
// ended ticket, which share most of them (layout_picture.h).
#include "screens/layout_picture.h"

namespace ticket_pictures {

// Loaded by the ticket's first layout, in its order.
extern const screens::Picture Background;
extern const screens::Picture Question43;  // the 4:3 picture's stand-in
extern const screens::Picture QuestionWide;
extern const screens::Picture Banner;
extern const screens::Picture BannerBand;
extern const screens::Picture ClockFace;
extern const screens::Strip QuestionButtons;
extern const screens::Picture ClockDigits;
extern const screens::Picture VariantArrow;
extern const screens::Picture VariantRight;
extern const screens::Picture BottomPlain;
extern const screens::Strip ApplyButton;
extern const screens::Strip SkipButton;
extern const screens::Strip ContinueButton;
extern const screens::Picture Help;

// Shown after an answer, and in the review.
extern const screens::Picture BottomRight;
extern const screens::Picture BottomWrong;
extern const screens::Picture MessageRight;
extern const screens::Picture MessageWrong;
extern const screens::Picture VariantWrong;

// The review's own.
extern const screens::Strip ReviewClose;
extern const screens::Strip ResultsButton;
extern const screens::Picture MessageUnanswered;

}  // namespace ticket_pictures
