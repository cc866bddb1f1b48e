/*
 * Defines the ticket screen's pictures and strips as namespace-scope constants. Each is tagged
 * with when it is first needed: FirstLoad::Ticket for those the ticket's first layout reads,
 * FirstLoad::Later for those only the judged states and the review use.
 */
#include "screens/ticket_pictures.h"

namespace ticket_pictures {

using screens::FirstLoad;

// These are built during static initialisation. Another file's static initialiser that reads them
// has no guaranteed order, so read them from functions instead.
const screens::Picture Background(FirstLoad::Ticket, "BGRND.BPF");
const screens::Picture Question43(FirstLoad::Ticket, "DUMMY_43.BPF");
const screens::Picture QuestionWide(FirstLoad::Ticket, "DUMMY.BPF");
const screens::Picture Banner(FirstLoad::Ticket, "TASK.BPF");
const screens::Picture BannerBand(FirstLoad::Ticket, "TaskRect.BPF");
const screens::Picture ClockFace(FirstLoad::Ticket, "CLOCKBG.BPF");
const screens::Strip QuestionButtons(FirstLoad::Ticket, "QBD.BPF");
const screens::Picture ClockDigits(FirstLoad::Ticket, "DIGTM.BPF");
const screens::Picture VariantArrow(FirstLoad::Ticket, "ANICUR.BPF");
const screens::Picture VariantRight(FirstLoad::Ticket, "VarRight.BPF");
const screens::Picture BottomPlain(FirstLoad::Ticket, "BottomTrans.BPF");
const screens::Strip ApplyButton(FirstLoad::Ticket, "BTNAPPLY.BPF");
const screens::Strip SkipButton(FirstLoad::Ticket, "BTNSKIP.BPF");
const screens::Strip ContinueButton(FirstLoad::Ticket, "BTNCONT.BPF");
const screens::Picture Help(FirstLoad::Ticket, "HELP.BPF");

const screens::Picture BottomRight(FirstLoad::Later, "BottomGreen.BPF");
const screens::Picture BottomWrong(FirstLoad::Later, "BottomRed.BPF");
const screens::Picture MessageRight(FirstLoad::Later, "MSGCORR.BPF");
const screens::Picture MessageWrong(FirstLoad::Later, "MSGNOCORR.BPF");
const screens::Picture VariantWrong(FirstLoad::Later, "VarNoRight.BPF");

const screens::Strip ReviewClose(FirstLoad::Later, "ReviewClose.BPF");
const screens::Strip ResultsButton(FirstLoad::Later, "BTNRESULTS.BPF");
const screens::Picture MessageUnanswered(FirstLoad::Later, "MSGNOANS.BPF");

}  // namespace ticket_pictures
