/*
 * The default steps of a screen: entering and leaving do nothing, and running quits at once.
 */
#include "menu/screen_base.h"

#include "menu/screen_id.h"

void ScreenBase::Enter(RenderDevice*) {}

int ScreenBase::Run(RenderDevice*, BitmapFont*, BitmapFont*, Keyboard*) { return ScreenQuit; }

void ScreenBase::Leave(RenderDevice*) {}
