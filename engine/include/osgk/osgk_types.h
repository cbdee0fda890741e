// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/* Types shared by every function of the flat engine interface: plain data,
   for any thread. */

#include <stdint.h>

#ifdef __cplusplus
#define OSGK_EXTERN_C extern "C"
#else
#define OSGK_EXTERN_C
#endif

#define OSGK_API OSGK_EXTERN_C __attribute__((visibility("default")))

/* Engine result codes: 0 is success, a negative value a failure. */
typedef int32_t OSGK_GeckoResult;

#define OSGK_OK ((OSGK_GeckoResult)0)
#define OSGK_ERROR_FAILURE ((OSGK_GeckoResult)0x80004005)
#define OSGK_ERROR_NULL_POINTER ((OSGK_GeckoResult)0x80004003)
#define OSGK_ERROR_NOT_AVAILABLE ((OSGK_GeckoResult)0x80040111)
#define OSGK_ERROR_NO_AGGREGATION ((OSGK_GeckoResult)0x80040110)
#define OSGK_ERROR_OUT_OF_MEMORY ((OSGK_GeckoResult)0x8007000E)
#define OSGK_ERROR_NO_INTERFACE ((OSGK_GeckoResult)0x80004002)

#define OSGK_SUCCEEDED(r) ((r) >= 0)
#define OSGK_FAILED(r) ((r) < 0)

/* Every handle is the address of its object's reference count. */
typedef struct OSGK_BaseObject_s {
    int32_t refCount;
} OSGK_BaseObject;

#define OSGK_DECLARE_HANDLE(name)                                              \
    typedef struct name##_s {                                                  \
        OSGK_BaseObject baseobj;                                               \
    } name

OSGK_DECLARE_HANDLE(OSGK_EmbeddingOptions);
OSGK_DECLARE_HANDLE(OSGK_Embedding);
OSGK_DECLARE_HANDLE(OSGK_Browser);
OSGK_DECLARE_HANDLE(OSGK_String);
OSGK_DECLARE_HANDLE(OSGK_GeckoMem);
OSGK_DECLARE_HANDLE(OSGK_ComponentMgr);

/* A component class identifier, laid out as the engine lays one out. */
typedef struct OSGK_CID_s {
    uint32_t m0;
    uint16_t m1;
    uint16_t m2;
    uint8_t m3[8];
} OSGK_CID;

typedef enum {
    antiAliasNone = 0,
    antiAliasGray = 1,
    antiAliasSubpixel = 2
} OSGK_AntiAliasType;

typedef enum {
    keyPressed = 0,
    keyReleased = 1,
    keyPress = 2
} OSGK_KeyboardEventType;

typedef enum {
    mbLeft = 0,
    mbRight = 1,
    mbMiddle = 2
} OSGK_MouseButton;

typedef enum {
    meButtonPressed = 0,
    meButtonReleased = 1,
    meDoubleClick = 2
} OSGK_MouseButtonEventType;

typedef enum {
    waVertical = 0,
    waHorizontal = 1
} OSGK_WheelAxis;

typedef enum {
    wdPositive = 0,
    wdNegative = 1,
    wdPositivePage = 2,
    wdNegativePage = 3
} OSGK_WheelDirection;

/* Key codes: below 0x110000 a Unicode character, from there the special
   keys. */
enum {
    OSGKKey_First = 0x110000,
    OSGKKey_Backspace = OSGKKey_First,
    OSGKKey_Tab,
    OSGKKey_Return,
    OSGKKey_Shift,
    OSGKKey_Control,
    OSGKKey_Alt,
    OSGKKey_CapsLock,
    OSGKKey_Escape,
    OSGKKey_Space,
    OSGKKey_PageUp,
    OSGKKey_PageDown,
    OSGKKey_End,
    OSGKKey_Home,
    OSGKKey_Left,
    OSGKKey_Up,
    OSGKKey_Right,
    OSGKKey_Down,
    OSGKKey_Insert,
    OSGKKey_Delete,
    OSGKKey_F1,
    OSGKKey_F2,
    OSGKKey_F3,
    OSGKKey_F4,
    OSGKKey_F5,
    OSGKKey_F6,
    OSGKKey_F7,
    OSGKKey_F8,
    OSGKKey_F9,
    OSGKKey_F10,
    OSGKKey_F11,
    OSGKKey_F12,
    OSGKKey_NumLock,
    OSGKKey_ScrollLock,
    OSGKKey_Meta
};
