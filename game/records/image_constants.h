// The game image's read-only constants (the area below the code, 0x82000000 up to 0x820E0000):
// each address the game reads there is named once, by its value where the code knows it and by
// what it is read for where not. Every area reads them through these names (LoadFloat, Load32,
// ...); a role name elsewhere is an alias of one of them (`kFallingDirection = image::kMinusOne`).
#pragma once

#include "guest/kit.h"

namespace game::image {

inline constexpr GuestAddress kImageStart =
    0x82000000;  // the image's first address: its read-only constants start here
inline constexpr GuestAddress kAt820007BC =
    0x820007BC;  // value not known here; read as kCursorPulseAngle, kFullTurn, kMenuSpriteAngle, kPulseAngle, ...
inline constexpr GuestAddress kArrowAngleDown = 0x820007C0;   // value not known here
inline constexpr GuestAddress kRadiansToAngle = 0x820007C4;   // value not known here
inline constexpr GuestAddress kOne = 0x820007C8;              // 1.0f
inline constexpr GuestAddress kZero = 0x820007CC;             // 0.0f
inline constexpr GuestAddress kHalf = 0x820007D0;             // 0.5f
inline constexpr GuestAddress kLengthSqEpsilon = 0x820007D4;  // value not known here
inline constexpr GuestAddress kTwo = 0x820007D8;              // 2.0f
inline constexpr GuestAddress kAt820007DC =
    0x820007DC;  // value not known here; read as kCornerAverageFactor, kEase, kFacingFlagLimit, kImageConstantA, ...
inline constexpr GuestAddress kSecondTurnOffset = 0x820007E0;  // value not known here
inline constexpr GuestAddress kAt820007E4 =
    0x820007E4;  // value not known here; read as kAreaEpsilon, kFallbackFieldY, kPoseWeightEpsilon
inline constexpr GuestAddress kMinusOne = 0x820007E8;  // -1.0f
inline constexpr GuestAddress kAt820007EC =
    0x820007EC;  // value not known here; read as kBorderColourScale, kColourFullScale, kMarkupAlphaScale, kTextAlphaScale
inline constexpr GuestAddress kTextureObjectClass = 0x82000800;               // value not known here
inline constexpr GuestAddress kMotionAchievementConditionClass = 0x82000914;  // value not known here
inline constexpr GuestAddress kAt8200091C =
    0x8200091C;  // value not known here; read as kCommandConstants, kCountBackingSlant, kCursorInsetX, kDialogFrames, ...
inline constexpr GuestAddress kLeadFactor = 0x82000920;  // value not known here
inline constexpr GuestAddress kAt82000924 =
    0x82000924;  // value not known here; read as kArrowPhaseLimit, kBoxHighY, kCamera8Hold, kCountdownX0, ...
inline constexpr GuestAddress kAt82000928 =
    0x82000928;  // value not known here; read as kBoxHighXZ, kEffectSizeOffset, kFactorScale, kFixedLabelOffset, ...
inline constexpr GuestAddress kAt8200092C =
    0x8200092C;  // value not known here; read as kArrowPhaseStart, kCamera11Hold, kCamera8FadeIn, kLinkArrowPhase, ...
inline constexpr GuestAddress kAt82000930 =
    0x82000930;  // value not known here; read as kBearingTooClose, kChainScaleB, kDeflectLeast, kDistanceCurveOffset, ...
inline constexpr GuestAddress kAt82000934 =
    0x82000934;  // value not known here; read as kDamping, kDownMultiplier, kFirstShare, kKeepAvoidedEntryChance, ...
inline constexpr GuestAddress kAt82000938 =
    0x82000938;  // value not known here; read as kCloudSpeed, kGaugeFill, kPulseStep, kRumbleStrengthFactor, ...
inline constexpr GuestAddress kAngleUnit = 0x8200093C;        // value not known here
inline constexpr GuestAddress kOrthoDepthScale = 0x82000944;  // value not known here
inline constexpr GuestAddress kAt82000948 =
    0x82000948;  // value not known here; read as kColourKindValue, kCruiseBase, kCruiseBaseB, kFinishingLaunchV, ...
inline constexpr GuestAddress kFadeDrawValue = 0x8200094C;  // value not known here
inline constexpr GuestAddress kAt82000950 =
    0x82000950;  // value not known here; read as kBandRedGreen, kBlendDecayA, kCamera8Value, kFadeStartAlpha, ...
inline constexpr GuestAddress kAt82000954 =
    0x82000954;  // value not known here; read as kApproachEndDistance, kBarMinEnd, kCommandTimeFactor, kDepthBias, ...
inline constexpr GuestAddress kAt82000958 =
    0x82000958;  // value not known here; read as kAutoSizeThreshold, kBlendDecayB, kEntryScale, kFlakeEndThreshold, ...
inline constexpr GuestAddress kPlateIconDepthStep = 0x82001020;  // value not known here
inline constexpr GuestAddress kPlacedX = 0x82003C10;             // value not known here
inline constexpr GuestAddress kAt82003C1B = 0x82003C1B;  // value not known here; read as kDialogRecordTag, kFixedProbe
inline constexpr GuestAddress kPictureFadeColour = 0x82003D04;  // value not known here
inline constexpr GuestAddress kAt82003D08 =
    0x82003D08;  // value not known here; read as kFarDepthLimit, kPictureElementFloatA
inline constexpr GuestAddress kAt82003D0C =
    0x82003D0C;  // value not known here; read as kBackgroundY, kCaptionY, kChangeLength, kHistoryAngleScale, ...
inline constexpr GuestAddress kAt82003D10 =
    0x82003D10;  // value not known here; read as kBackdropWidth, kBackgroundX, kCentreX, kCountPopupLeftX, ...
inline constexpr GuestAddress kSpriteElementSpawnName = 0x82003D14;     // value not known here
inline constexpr GuestAddress kDefaultTextureDescriptor = 0x82003D1C;   // value not known here
inline constexpr GuestAddress kPictureSequenceDescriptor = 0x82003D28;  // value not known here
inline constexpr GuestAddress kAt82003E48 =
    0x82003E48;  // value not known here; read as kMidpointScale, kShadowTextureYScale, kWrapLowerBound
inline constexpr GuestAddress kAt82003E5C =
    0x82003E5C;  // value not known here; read as kDefaultCaption, kNameEntryFirstString, kNoChangeFormat
inline constexpr GuestAddress kAt82003E60 =
    0x82003E60;  // value not known here; read as kArrowHeight, kCodeIconSize, kCursorOffset, kDropWidthLimit, ...
inline constexpr GuestAddress kMarkupScaleFormat = 0x82003E6C;  // value not known here
inline constexpr GuestAddress kAt82003EA0 =
    0x82003EA0;  // value not known here; read as kAttractTimeCpuA, kBackgroundHeight, kResultScreenHeight, kScreenRectBottom, ...
inline constexpr GuestAddress kAt82003EA4 =
    0x82003EA4;  // value not known here; read as kBackgroundWidth, kBoxWidth, kCaptionRight, kHeaderBarWidth, ...
inline constexpr GuestAddress kAt82003F2C =
    0x82003F2C;  // value not known here; read as kBackdropShiftY, kBackgroundDepth, kDeflectMost, kEdgeReach, ...
inline constexpr GuestAddress kAt82003F38 =
    0x82003F38;  // value not known here; read as kDetailThreshold0, kPreviewSpan8
inline constexpr GuestAddress kAt82003F3C =
    0x82003F3C;  // value not known here; read as kFacingSlotSpan, kHeadingRaise, kPanelLineSpan, kRumbleDamageOffset, ...
inline constexpr GuestAddress kSurfaceZoneXFloor = 0x82003F40;    // value not known here
inline constexpr GuestAddress kStageVariantRange15 = 0x82003F44;  // value not known here
inline constexpr GuestAddress kAt82003F48 =
    0x82003F48;  // value not known here; read as kDialogFrames, kLabelGap, kLabelOffsetX, kLargeFloatStep, ...
inline constexpr GuestAddress kAt82003F4C =
    0x82003F4C;  // value not known here; read as kBoxMargin, kChainScaleA, kEarlyFactor, kHeightFactor, ...
inline constexpr GuestAddress kAt82003F60 =
    0x82003F60;  // value not known here; read as kCoordByteScale, kSpriteEndLevel
inline constexpr GuestAddress kAt82003F64 =
    0x82003F64;  // value not known here; read as kAlternativeBase, kCornerSpread, kCursorGrowY, kFadeOptionLimit, ...
inline constexpr GuestAddress kAt82003F68 =
    0x82003F68;  // value not known here; read as kAttractHalf, kBoxAlpha, kCameraSteer, kDefeatedColour, ...
inline constexpr GuestAddress kAngleLimitLow = 0x82003F7C;  // value not known here
inline constexpr GuestAddress kAt82003F84 =
    0x82003F84;  // value not known here; read as kBodyDustLift, kFadeDecay, kHighestLevelRate, kQuadGrowth, ...
inline constexpr GuestAddress kAt82003F88 =
    0x82003F88;  // value not known here; read as kCharacter19PairLimit, kCloudLifeScale, kCooldownDrawRange, kDoubleByteSpacing, ...
inline constexpr GuestAddress kSpriteShrink = 0x82003F8C;  // value not known here
inline constexpr GuestAddress kAt82003F90 =
    0x82003F90;  // value not known here; read as kCornerLift, kFadeInOffset, kModeFiveBonusBase, kPanelShade, ...
inline constexpr GuestAddress kAt82003F94 = 0x82003F94;  // value not known here; read as kHeightCap, kIconValue
inline constexpr GuestAddress kFinishingSpeedLimit = 0x82003F9C;  // value not known here
inline constexpr GuestAddress kAt82003FA0 =
    0x82003FA0;  // value not known here; read as kAnchorTurnStep, kHolderVelocityFactor, kJitterScale, kSectorOffsetFalling, ...
inline constexpr GuestAddress kAt82003FAC =
    0x82003FAC;  // value not known here; read as kCameraZoneLimit, kDemoViewAngle
inline constexpr GuestAddress kParticleDrawScale = 0x82003FB0;  // value not known here
inline constexpr GuestAddress kAt82003FB4 =
    0x82003FB4;  // value not known here; read as kBandBlue, kCamera11Value, kCharacter19Step, kDrainRate, ...
inline constexpr GuestAddress kLandedFadeThreshold = 0x82003FBC;  // value not known here
inline constexpr GuestAddress kAt82003FD0 =
    0x82003FD0;  // value not known here; read as kCollisionCentreLift, kCountTotalScale, kEntranceViewAngle, kMovieEffectLevel, ...
inline constexpr GuestAddress kAt82003FE0 = 0x82003FE0;  // value not known here; read as kArrowRadius, kNumbersDrop
inline constexpr GuestAddress kWeaponScaleSlope = 0x82003FE4;  // value not known here
inline constexpr GuestAddress kAt82003FE8 =
    0x82003FE8;  // value not known here; read as kAlphaRate, kRatingSlope, kSwarmTurnRate
inline constexpr GuestAddress kAt82003FEC = 0x82003FEC;  // value not known here; read as kHeldWeight, kPulseEndAbove
inline constexpr GuestAddress kAt82003FF4 =
    0x82003FF4;  // value not known here; read as kFadeInStep, kFixedAngleLimit, kJitterStratumWidth, kProgressScale, ...
inline constexpr GuestAddress kAt8200404C =
    0x8200404C;  // value not known here; read as kBaseObjectVtable, kSemanticDelegateBaseClass
inline constexpr GuestAddress kAt820040CC = 0x820040CC;  // value not known here; read as kBlendFall, kCountdownScale
inline constexpr GuestAddress kAt820040D8 =
    0x820040D8;  // value not known here; read as kScrollABias, kStallSampleFactor
inline constexpr GuestAddress kBandAlpha = 0x820040E8;  // value not known here
inline constexpr GuestAddress kAt820040EC =
    0x820040EC;  // value not known here; read as kLeastRootMotion, kMinTrackRate, kShadowFloat01C
inline constexpr GuestAddress kAt820040F0 =
    0x820040F0;  // value not known here; read as kDefaultRepeatInterval, kDefaultSecondSpeed
inline constexpr GuestAddress kAt820040F4 =
    0x820040F4;  // value not known here; read as kAirborneGravityFactor, kForcedEntryChance, kGroundSpeedScale, kModeSixBonusFixed, ...
inline constexpr GuestAddress kAt82004100 = 0x82004100;        // value not known here; read as kMarkerValue, kPopValue
inline constexpr GuestAddress kHeldOptionOffset = 0x82004104;  // value not known here
inline constexpr GuestAddress kGustForceScale = 0x82004108;    // value not known here
inline constexpr GuestAddress kAt82004110 =
    0x82004110;  // value not known here; read as kDefaultCloudSize, kResultDimmerDepth, kRumbleOffsetA
inline constexpr GuestAddress kAt82004124 =
    0x82004124;  // value not known here; read as kCountCellDepth, kFollowHeight, kNameBoxDepth, kSettlingDrop, ...
inline constexpr GuestAddress kAt82004130 =
    0x82004130;  // value not known here; read as kBannerAlpha, kByte42Multiplier, kChangeMusicTarget, kCharacter19Base, ...
inline constexpr GuestAddress kAt8200413C =
    0x8200413C;  // value not known here; read as kIconScaleStep, kPieceScaleStep, kScaleStep
inline constexpr GuestAddress kAt82004140 = 0x82004140;    // value not known here; read as kFollowY, kSettlingGrowth
inline constexpr GuestAddress kSweepSideOne = 0x82004144;  // value not known here
inline constexpr GuestAddress kSlotStep = 0x8200418C;      // value not known here
inline constexpr GuestAddress kAt82004194 =
    0x82004194;  // value not known here; read as kArrowWidth, kCameraFov, kLabelRaise, kModeFiveSideBonus, ...
inline constexpr GuestAddress kCharacter19Drain = 0x8200419C;  // value not known here
inline constexpr GuestAddress kDepthBiasScale = 0x820041A8;    // value not known here
inline constexpr GuestAddress kGatedFallStep = 0x820041B0;     // value not known here
inline constexpr GuestAddress kAt820041BC = 0x820041BC;  // value not known here; read as kHostBoxMargin, kViewAngleBase
inline constexpr GuestAddress kAt820041C4 = 0x820041C4;  // value not known here; read as kIntroViewAngle, kSlantLayout
inline constexpr GuestAddress kBlendRise = 0x820041CC;   // value not known here
inline constexpr GuestAddress kAt82004200 =
    0x82004200;  // value not known here; read as kChainTimer, kCountCellSide, kGaugeBaseWidth, kThirdX
inline constexpr GuestAddress kAt82004208 =
    0x82004208;  // value not known here; read as kFallLimit, kGravityOptionScale
inline constexpr GuestAddress kAt8200420C =
    0x8200420C;  // value not known here; read as kBlockedFactor, kHandOverScale, kLockDecayBelow, kNearDepthLimit, ...
inline constexpr GuestAddress kLargestDistance = 0x82004220;  // value not known here
inline constexpr GuestAddress kAt82004238 =
    0x82004238;  // value not known here; read as kOverlayY, kShadowElevationLimit
inline constexpr GuestAddress kRecordsScreenTaskName = 0x820042A0;  // value not known here
inline constexpr GuestAddress kAt820042A8 =
    0x820042A8;  // value not known here; read as kDownUpsideMultiplier, kEaseOffset, kGlowSpreadB, kScalerRatioLimit, ...
inline constexpr GuestAddress kRumbleSlopeA = 0x820042DC;         // value not known here
inline constexpr GuestAddress kShadowFocusFraction = 0x820042E0;  // value not known here
inline constexpr GuestAddress kRingRise = 0x820042E4;             // value not known here
inline constexpr GuestAddress kAt820042F0 =
    0x820042F0;  // value not known here; read as kLinkArrowScale, kSlotMax, kTextBlue
inline constexpr GuestAddress kAt82004318 =
    0x82004318;  // value not known here; read as kSectorOffsetRising, kStanceBraced
inline constexpr GuestAddress kRingTextureRadius = 0x82004324;   // value not known here
inline constexpr GuestAddress kSecondShare = 0x82004344;         // value not known here
inline constexpr GuestAddress kRingRimSpeed = 0x820046C4;        // value not known here
inline constexpr GuestAddress kSpriteWeightBias = 0x820046C8;    // value not known here
inline constexpr GuestAddress kAmbientSpawnChance = 0x82004D4C;  // value not known here
inline constexpr GuestAddress kAt82004D50 = 0x82004D50;  // value not known here; read as kBarScaleLift, kDemoDrawScale
inline constexpr GuestAddress kAt82004D54 =
    0x82004D54;  // value not known here; read as kBarsInset, kConnectTimeoutSeconds, kRumbleDamageCap, kShadowDepthFar
inline constexpr GuestAddress kAt82005000 =
    0x82005000;  // value not known here; read as kFitSmall, kResultTopInset, kRosterMarkerSize, kRowSecondDrop
inline constexpr GuestAddress kAt82005004 =
    0x82005004;  // value not known here; read as kArrowWidth, kCloudSpeedFactor, kConfirmTime, kCounterInset, ...
inline constexpr GuestAddress kRowStepLarge = 0x82005010;  // value not known here
inline constexpr GuestAddress kAt82005080 =
    0x82005080;  // value not known here; read as kBackdropX, kCountBackingExtraWidth
inline constexpr GuestAddress kAt8200552C =
    0x8200552C;  // value not known here; read as kLabelCopyFormat, kMarkupStringFormat, kModeNameFormat, kTextFormat, ...
inline constexpr GuestAddress kAt82005530 = 0x82005530;  // value not known here; read as kDeflectSpan, kLargestTurnStep
inline constexpr GuestAddress kMarkupPlacedFormat = 0x8200555C;   // value not known here
inline constexpr GuestAddress kCentredNoticeShiftX = 0x82005564;  // value not known here
inline constexpr GuestAddress kAt82005568 =
    0x82005568;  // value not known here; read as a confirm box's depth format, a mode choice notice's depth format
inline constexpr GuestAddress kValueArrowRightFormat = 0x82006780;  // value not known here
inline constexpr GuestAddress kValueArrowLeftFormat = 0x82006790;   // value not known here
inline constexpr GuestAddress kAt820067A0 =
    0x820067A0;  // value not known here; read as kPieceClockStep, kRate, kTimerBlinkSpeed
inline constexpr GuestAddress kAt820067A4 =
    0x820067A4;  // value not known here; read as the page width fit's style format, the menu info's colour format
inline constexpr GuestAddress kAt820067AC = 0x820067AC;  // value not known here; read as kDepthBase, kHeaderBarDepth
inline constexpr GuestAddress kDepthStep = 0x820067B0;   // value not known here
inline constexpr GuestAddress kAt820067B4 = 0x820067B4;  // value not known here; read as kDepthLift, kPanelDepthLift
inline constexpr GuestAddress kAt820067B8 =
    0x820067B8;  // value not known here; read as kCountBackingInsetB, kHeightAllowance, kPanelBottom, kPlateTextSpacing, ...
inline constexpr GuestAddress kAt820067BC = 0x820067BC;  // value not known here; read as kIntroPanelText, kPrefixShort
inline constexpr GuestAddress kAt820067C4 =
    0x820067C4;  // value not known here; read as kLowCountStyleFormat, kNameTrace, kPagePanelText, kPrefixSecond
inline constexpr GuestAddress kPrefixNormal = 0x820067CC;         // value not known here
inline constexpr GuestAddress kLabelMeasureFormat = 0x820067DC;   // value not known here
inline constexpr GuestAddress kNumberMeasureFormat = 0x820067E4;  // value not known here
inline constexpr GuestAddress kEmptyLabelText = 0x820067EC;       // value not known here
inline constexpr GuestAddress kSwitchWidth = 0x820067F8;          // value not known here
inline constexpr GuestAddress kAt820067FC =
    0x820067FC;  // value not known here; read as kCompactValueWidth, kNameBoxMarginB, kRowSecondStartMany, kSide1ShiftA
inline constexpr GuestAddress kAt82006800 =
    0x82006800;                                         // value not known here; read as kCompactLabelWidth, kTextYKind4
inline constexpr GuestAddress kRowMargin = 0x82006804;  // value not known here
inline constexpr GuestAddress kAt82006808 =
    0x82006808;  // value not known here; read as kBackdropY, kBandHeight, kIconStep, kPanelGap, ...
inline constexpr GuestAddress kAt8200680C = 0x8200680C;  // value not known here; read as kBandLineHeight, kRowHeight
inline constexpr GuestAddress kMenuLabelStyleFormat = 0x82006810;        // value not known here
inline constexpr GuestAddress kMenuSecondLabelStyleFormat = 0x82006818;  // value not known here
inline constexpr GuestAddress kCentredDoubleByteFormat = 0x82006820;     // value not known here
inline constexpr GuestAddress kAt82006828 =
    0x82006828;  // value not known here; read as kLabelColourWord, kLabelDouble, kSampleScale, kScaledTimeFactor, ...
inline constexpr GuestAddress kAt82006830 =
    0x82006830;  // value not known here; read as kCountRatioScale, kScalePair, kTitleStyleScale
inline constexpr GuestAddress kAt82006838 =
    0x82006838;  // value not known here; read as the move list's and a menu layout's prompt formats
inline constexpr GuestAddress kAt8200684C =
    0x8200684C;  // value not known here; read as the move list's, the entry descriptions' and a menu layout's prompt extents
inline constexpr GuestAddress kAt8200685C =
    0x8200685C;  // value not known here; read as the move list's, the screen elements' and a menu layout's single prompt formats
inline constexpr GuestAddress kAt8200686C =
    0x8200686C;  // value not known here; read as the move list's, the screen elements', the entry descriptions' and a menu layout's single prompt extents
inline constexpr GuestAddress kAt82006874 =
    0x82006874;  // value not known here; read as the start menu's footer format, a menu layout's footer format
inline constexpr GuestAddress kAt82006884 =
    0x82006884;  // value not known here; read as the start menu's footer extent, a menu layout's and the entry descriptions' extents
inline constexpr GuestAddress kAt8200688C =
    0x8200688C;  // value not known here; read as a menu layout's and the screen elements' prompt format
inline constexpr GuestAddress kAt820068A8 =
    0x820068A8;  // value not known here; read as kLegendX, kPromptRowRight, kSide1TextX
inline constexpr GuestAddress kAt820068AC =
    0x820068AC;  // value not known here; read as a menu layout's and the screen elements' prompt extent
inline constexpr GuestAddress kAt820068C0 =
    0x820068C0;  // value not known here; read as kDefaultRepeatDelay, kDefaultSpeed, kLabelInset, kPipOffsetB, ...
inline constexpr GuestAddress kAt820068C4 =
    0x820068C4;  // value not known here; read as kDetailViewAngleB, kLabelGap, kNoticeLineHeight, kRatingGap
inline constexpr GuestAddress kInfoPanelLine3Y = 0x820068C8;  // value not known here
inline constexpr GuestAddress kInfoPanelLine2Y = 0x820068CC;  // value not known here
inline constexpr GuestAddress kAt820068D0 =
    0x820068D0;  // value not known here; read as kCaptionMargin, kDescriptionX, kOverlayX, kPageX, ...
inline constexpr GuestAddress kInfoPanelLine1Y = 0x820068D4;  // value not known here
inline constexpr GuestAddress kAt820068D8 =
    0x820068D8;  // value not known here; read as kCodeIconInset, kLineHeight, kNoticeMarkerHeight
inline constexpr GuestAddress kTitleStyleFormat = 0x820068DC;  // value not known here
inline constexpr GuestAddress kHeaderBarY = 0x820068E4;        // value not known here
inline constexpr GuestAddress kAt820068E8 =
    0x820068E8;  // value not known here; read as kBandY, kDialogDepth, kLeaveBoxZ, kSpriteDepth
inline constexpr GuestAddress kTitleY = 0x820068EC;               // value not known here
inline constexpr GuestAddress kHeadingDrop = 0x820068F0;          // value not known here
inline constexpr GuestAddress kInfoPanelBandY = 0x820068F4;       // value not known here
inline constexpr GuestAddress kInfoPanelBandHeight = 0x820068F8;  // value not known here
inline constexpr GuestAddress kInfoPanelTextY = 0x820068FC;       // value not known here
inline constexpr GuestAddress kAt82006900 =
    0x82006900;  // value not known here; read as kBannerHeaderFormat, kHeaderStyleFormat
inline constexpr GuestAddress kHeaderStyleDouble = 0x82006908;  // value not known here
inline constexpr GuestAddress kAt82006910 =
    0x82006910;  // value not known here; read as kIntroFocusX, kPulseAngleFactor
inline constexpr GuestAddress kScreenManagerTaskName = 0x82006914;  // value not known here
inline constexpr GuestAddress kBannerTextFormat = 0x82006920;       // value not known here
inline constexpr GuestAddress kChoiceBoxQuadY1 = 0x8200692C;        // value not known here
inline constexpr GuestAddress kBookSpriteX0 = 0x82006930;           // value not known here
inline constexpr GuestAddress kAt82006934 =
    0x82006934;  // value not known here; read as kAngleLimit, kCaptionGap, kCursorSpriteOffset, kElementX, ...
inline constexpr GuestAddress kAt82006938 =
    0x82006938;  // value not known here; read as kLayerDepthBase, kPanelDepth, kScreenObjectDepthOffset
inline constexpr GuestAddress kPanelBlue = 0x8200693C;                 // value not known here
inline constexpr GuestAddress kPanelGreen = 0x82006940;                // value not known here
inline constexpr GuestAddress kCursorBarDepthOffset = 0x82006944;      // value not known here
inline constexpr GuestAddress kMenuRowStyleFormat = 0x82006948;        // value not known here
inline constexpr GuestAddress kMenuSecondRowStyleFormat = 0x82006954;  // value not known here
inline constexpr GuestAddress kAt82006960 =
    0x82006960;  // value not known here; read as kColourFormat, kIconFormat, kLabelMark, kMarkupColourFormat, ...
inline constexpr GuestAddress kMenuHeading2Format = 0x82006964;        // value not known here
inline constexpr GuestAddress kMenuRowMarkFormat = 0x8200696C;         // value not known here
inline constexpr GuestAddress kMenuListRowFormat = 0x82006978;         // value not known here
inline constexpr GuestAddress kMenuSpinnerFormat = 0x82006984;         // value not known here
inline constexpr GuestAddress kMenuSpinnerTwoPartFormat = 0x82006990;  // value not known here
inline constexpr GuestAddress kMenuSwitchOffText = 0x82006998;         // value not known here
inline constexpr GuestAddress kMenuSwitchOnText = 0x8200699C;          // value not known here
inline constexpr GuestAddress kMenuSwitchOnFormat = 0x820069A0;        // value not known here
inline constexpr GuestAddress kMenuSwitchOffFormat = 0x820069AC;       // value not known here
inline constexpr GuestAddress kCountSubCaptionScale = 0x820069D0;      // value not known here
inline constexpr GuestAddress kAt820069D8 =
    0x820069D8;  // value not known here; read as kMode10AnchorShift0, kSpotlightShiftV11
inline constexpr GuestAddress kMenuSet26ValueShift = 0x820069DC;    // value not known here
inline constexpr GuestAddress kScreenElementTaskName = 0x820069E0;  // value not known here
inline constexpr GuestAddress kScreenNameFormat = 0x820069E8;       // value not known here
inline constexpr GuestAddress kAt820069F4 =
    0x820069F4;  // value not known here; read as kDistanceFactorSnap, kFacingLimit, kLockReset, kWeightThreshold
inline constexpr GuestAddress kDummyActionNameTable = 0x82006A08;  // value not known here
inline constexpr GuestAddress kDamagePopupFormat = 0x82006B30;     // value not known here
inline constexpr GuestAddress kDamagePopupScale = 0x82006B40;      // value not known here
inline constexpr GuestAddress kCountPopupFormat = 0x82006B48;      // value not known here
inline constexpr GuestAddress kAt82006B78 =
    0x82006B78;  // value not known here; read as the move list legend's text format, the practice panel's title format
inline constexpr GuestAddress kModeChoiceSideColours = 0x82006B88;      // value not known here
inline constexpr GuestAddress kPracticeTitleY = 0x82006B90;             // value not known here
inline constexpr GuestAddress kPanelScale = 0x82006B98;                 // value not known here
inline constexpr GuestAddress kCursorSpacing = 0x82006BA0;              // value not known here
inline constexpr GuestAddress kMoveListMarkFormat = 0x82006BA4;         // value not known here
inline constexpr GuestAddress kMoveListRowEndFormat = 0x82006BB8;       // value not known here
inline constexpr GuestAddress kMoveListDescriptionFormat = 0x82006BC0;  // value not known here
inline constexpr GuestAddress kAt82006BCC =
    0x82006BCC;  // value not known here; read as the move list's broken description drop, its frame's lower panel height
inline constexpr GuestAddress kAt82006BD0 =
    0x82006BD0;  // value not known here; read as the move list's description drop, a picture panel's value
inline constexpr GuestAddress kMoveDescriptionEscape = 0x82006BD4;           // value not known here
inline constexpr GuestAddress kMoveListDescriptionStartFormat = 0x82006BE4;  // value not known here
inline constexpr GuestAddress kAt82006BF4 = 0x82006BF4;  // value not known here; read as kPlateRightOffset, kTextY
inline constexpr GuestAddress kMoveListSqueezedNameFormat = 0x82006BF8;   // value not known here
inline constexpr GuestAddress kNameEntryPromptFormat = 0x82006C04;        // value not known here
inline constexpr GuestAddress kMoveListNumberFormat = 0x82006C08;         // value not known here
inline constexpr GuestAddress kMoveListGlyphExtentFormat = 0x82006C1C;    // value not known here
inline constexpr GuestAddress kMoveListGlyphPlaceFormat = 0x82006C20;     // value not known here
inline constexpr GuestAddress kMoveListGlyphFormat = 0x82006C34;          // value not known here
inline constexpr GuestAddress kMoveListCommandStartFormat = 0x82006C3C;   // value not known here
inline constexpr GuestAddress kMoveListCommandExtentFormat = 0x82006C50;  // value not known here
inline constexpr GuestAddress kMoveListTextDepth = 0x82006C60;            // value not known here
inline constexpr GuestAddress kRatingCardRightX = 0x82006C68;             // value not known here
inline constexpr GuestAddress kMoveListHintFormat = 0x82006C8C;           // value not known here
inline constexpr GuestAddress kMoveListHintY = 0x82006CA8;                // value not known here
inline constexpr GuestAddress kMoveListHintExtentFormat = 0x82006CB0;     // value not known here
inline constexpr GuestAddress kBoxZ = 0x82006CC4;                         // value not known here
inline constexpr GuestAddress kAt82006CC8 =
    0x82006CC8;  // value not known here; read as kBlendRate, kMarkerHeight, kSpeedModifierDown
inline constexpr GuestAddress kHitMarkerDescriptor = 0x82006CD8;  // value not known here
inline constexpr GuestAddress kAt82006CF4 =
    0x82006CF4;  // value not known here; read as kChangeShowLength, kHealthMiddle, kIdleLimit, kIntroSkipAfter, ...
inline constexpr GuestAddress kPopupLeftX = 0x82006CF8;  // value not known here
inline constexpr GuestAddress kAt82006CFC =
    0x82006CFC;                                        // value not known here; read as kPopupRightX, kVersusSharedShift
inline constexpr GuestAddress kComboCap = 0x82006D08;  // value not known here
inline constexpr GuestAddress kAt82006D0C =
    0x82006D0C;  // value not known here; read as kCountPopupStart, kSecondLabelInset
inline constexpr GuestAddress kCountMeasureFormat = 0x82006D10;   // value not known here
inline constexpr GuestAddress kCountMeasureDouble = 0x82006D20;   // value not known here
inline constexpr GuestAddress kMarkerDepth = 0x82006D34;          // value not known here
inline constexpr GuestAddress kPracticeComboX = 0x82006D40;       // value not known here
inline constexpr GuestAddress kPracticeCountFormat = 0x82006D48;  // value not known here
inline constexpr GuestAddress kPracticeHitFormat = 0x82006D58;    // value not known here
inline constexpr GuestAddress kPracticeValueX = 0x82006D70;       // value not known here
inline constexpr GuestAddress kPracticeLowerLineY = 0x82006D78;   // value not known here
inline constexpr GuestAddress kPracticeLabelFormat = 0x82006D80;  // value not known here
inline constexpr GuestAddress kPracticeUpperLineY = 0x82006D98;   // value not known here
inline constexpr GuestAddress kPracticeLabelX = 0x82006DA0;       // value not known here
inline constexpr GuestAddress kPracticePanelWidth = 0x82006DA8;   // value not known here
inline constexpr GuestAddress kAt82006DAC =
    0x82006DAC;  // value not known here; read as kCountdownLabelY, kWaitFitWidth
inline constexpr GuestAddress kCaptionFormat = 0x82006DB0;         // value not known here
inline constexpr GuestAddress kCaptionBExtentFormat = 0x82006DBC;  // value not known here
inline constexpr GuestAddress kAt82006DC4 =
    0x82006DC4;  // value not known here; read as kJobNoticeFormat, kSavingNoticeFormat
inline constexpr GuestAddress kMoveListLegendStyleFormat = 0x82006DD4;    // value not known here
inline constexpr GuestAddress kMoveListLegendTextFormat = 0x82006DE4;     // value not known here
inline constexpr GuestAddress kMoveListLegendPairFormat = 0x82006DF8;     // value not known here
inline constexpr GuestAddress kMoveListLegendPairEndFormat = 0x82006E0C;  // value not known here
inline constexpr GuestAddress kMoveListLegendLabelX = 0x82006E18;         // value not known here
inline constexpr GuestAddress kMoveListLegendX = 0x82006E20;              // value not known here
inline constexpr GuestAddress kMoveListPanelDepth = 0x82006E24;           // value not known here
inline constexpr GuestAddress kMoveListLegendRowX = 0x82006E28;           // value not known here
inline constexpr GuestAddress kMoveListLegendDepth = 0x82006E30;          // value not known here
inline constexpr GuestAddress kMoveListLegendScale = 0x82006E38;          // value not known here
inline constexpr GuestAddress kAt82006E40 =
    0x82006E40;  // value not known here; read as the move list legend's wide indent, match screen, menu info and overlay values
inline constexpr GuestAddress kAt82006E44 =
    0x82006E44;  // value not known here; read as the move list legend's indent, a picture panel's and the start menu's values
inline constexpr GuestAddress kRowSecondStartFew = 0x82006E48;  // value not known here
inline constexpr GuestAddress kTimerShift = 0x82006E4C;         // value not known here
inline constexpr GuestAddress kAt82006E50 =
    0x82006E50;  // value not known here; read as the move list legend's text offset, a records roll value
inline constexpr GuestAddress kAt82006E54 =
    0x82006E54;  // value not known here; read as the move list's scroll thumb top, a match screen value
inline constexpr GuestAddress kMoveListScrollThumbX = 0x82006E58;       // value not known here
inline constexpr GuestAddress kLoadingX = 0x82006E5C;                   // value not known here
inline constexpr GuestAddress kMoveListScrollFrameX = 0x82006E60;       // value not known here
inline constexpr GuestAddress kTextZ = 0x82006E64;                      // value not known here
inline constexpr GuestAddress kPipHeight = 0x82006E68;                  // value not known here
inline constexpr GuestAddress kMoveListScrollFrameHeight = 0x82006E6C;  // value not known here
inline constexpr GuestAddress kMoveListRowTabHeight = 0x82006E70;       // value not known here
inline constexpr GuestAddress kMoveListRowTabRight = 0x82006E74;        // value not known here
inline constexpr GuestAddress kMoveListRowHeight = 0x82006E78;          // value not known here
inline constexpr GuestAddress kMoveListRowWidth = 0x82006E7C;           // value not known here
inline constexpr GuestAddress kMoveListRowStripeWidth = 0x82006E80;     // value not known here
inline constexpr GuestAddress kAt82006E84 =
    0x82006E84;  // value not known here; read as kBannerHeight, kCharacterDrawRange, kCharacterDrawScale, kFollowHighBound
inline constexpr GuestAddress kMoveListFooterY = 0x82006E88;       // value not known here
inline constexpr GuestAddress kMoveListFooterHeight = 0x82006E8C;  // value not known here
inline constexpr GuestAddress kMoveListCursorHeight = 0x82006E90;  // value not known here
inline constexpr GuestAddress kMoveListCursorDepth = 0x82006E94;   // value not known here
inline constexpr GuestAddress kAt82006E98 = 0x82006E98;  // value not known here; read as kLeftInset, kNameBoxLeftInset
inline constexpr GuestAddress kMoveListFrameX = 0x82006E9C;             // value not known here
inline constexpr GuestAddress kMoveListFrameY = 0x82006EA0;             // value not known here
inline constexpr GuestAddress kCountdownX1 = 0x82006EA4;                // value not known here
inline constexpr GuestAddress kTitlePromptYMode9 = 0x82006EA8;          // value not known here
inline constexpr GuestAddress kMoveListPromptY = 0x82006EB0;            // value not known here
inline constexpr GuestAddress kMoveListPromptRight = 0x82006EB8;        // value not known here
inline constexpr GuestAddress kMoveListNoPageFourFormat = 0x82006EBC;   // value not known here
inline constexpr GuestAddress kMoveListCursorRightFormat = 0x82006EC4;  // value not known here
inline constexpr GuestAddress kMoveListCursorLeftFormat = 0x82006ED4;   // value not known here
inline constexpr GuestAddress kMoveListFrameModeFormat = 0x82006EE4;    // value not known here
inline constexpr GuestAddress kOverlayDepth = 0x82006EE8;               // value not known here
inline constexpr GuestAddress kAngleLimitHigh = 0x82006F0C;             // value not known here
inline constexpr GuestAddress kAngleLimitSlope = 0x82006F10;            // value not known here
inline constexpr GuestAddress kAngleLimitIntercept = 0x82006F14;        // value not known here
inline constexpr GuestAddress kBodyMargin = 0x82006F18;                 // value not known here
inline constexpr GuestAddress kAt82006F1C = 0x82006F1C;  // value not known here; read as kRiseDecay, kTrioConstantB
inline constexpr GuestAddress kBodyFactorState8 = 0x82006F20;  // value not known here
inline constexpr GuestAddress kAt82006F24 =
    0x82006F24;  // value not known here; read as kListRest, kRatingBase, kShadeCeiling, kSmallestReset
inline constexpr GuestAddress kAt82006F84 =
    0x82006F84;  // value not known here; read as kBackdropGrow, kCharacterWidth, kFadeGateBound, kNoticeBandBottomMargin, ...
inline constexpr GuestAddress kTopInset = 0x82006F8C;  // value not known here
inline constexpr GuestAddress kAt82006F94 =
    0x82006F94;  // value not known here; read as kBoxOpen, kCameraFloatA, kNoticeTextShift
inline constexpr GuestAddress kCameraFloatC = 0x82006FF4;  // value not known here
inline constexpr GuestAddress kAt82006FF8 =
    0x82006FF8;  // value not known here; read as kBandWidth, kCameraFloatB, kScreenAnchorX, kSpriteSqueezeCentre, ...
inline constexpr GuestAddress kSpriteLargestScale = 0x82006FFC;  // value not known here
inline constexpr GuestAddress kSpritePositionStep = 0x82007000;  // value not known here
inline constexpr GuestAddress kAt82007034 =
    0x82007034;  // value not known here; read as kBarWidth, kCharacter19Step, kDefaultStartHealth, kHealthHigh, ...
inline constexpr GuestAddress kPathDotDepth = 0x82007038;                // value not known here
inline constexpr GuestAddress kRumbleSlopeB = 0x8200703C;                // value not known here
inline constexpr GuestAddress kHeaderLineValue = 0x82007090;             // value not known here
inline constexpr GuestAddress kStartMenuEntrySpriteHeight = 0x820070B8;  // value not known here
inline constexpr GuestAddress kAt820070E4 =
    0x820070E4;  // value not known here; read as kCameraTaskHold, kHistoryBaseX, kNoticeSlideStart, kPulseWidth, ...
inline constexpr GuestAddress kPriceChoiceFirstY = 0x82007234;  // value not known here
inline constexpr GuestAddress kAt8200723C =
    0x8200723C;  // value not known here; read as kHudBaseY, kLayoutBaseY, kPageX
inline constexpr GuestAddress kNoticePanelRectY = 0x82007254;  // value not known here
inline constexpr GuestAddress kAt8200729C =
    0x8200729C;  // value not known here; read as kBandDepth, kBannerZ, kElementZ, kHeaderScreenFloat, ...
inline constexpr GuestAddress kAt820072AC =
    0x820072AC;  // value not known here; read as kBarHeight, kLabelLeftMarkerOffset, kSlideEnd
inline constexpr GuestAddress kCharacterGridPageElementHeight = 0x820072D8;  // value not known here
inline constexpr GuestAddress kWaitSeconds = 0x820072DC;                     // value not known here
inline constexpr GuestAddress kLeaveBoxQuestionY = 0x82007300;               // value not known here
inline constexpr GuestAddress kLowestLevelRate = 0x82007308;                 // value not known here
inline constexpr GuestAddress kStateIconInset = 0x82007310;                  // value not known here
inline constexpr GuestAddress kFilterTitleWidth = 0x8200731C;                // value not known here
inline constexpr GuestAddress kRecordsArrow0Y = 0x82007324;                  // value not known here
inline constexpr GuestAddress kAt82007404 =
    0x82007404;  // value not known here; read as an information panel's x, the character grid's cursor step
inline constexpr GuestAddress kAt82007534 = 0x82007534;  // value not known here; read as kSecondLineY, kShadowFloat070X
inline constexpr GuestAddress kLabelGap3 = 0x82007540;   // value not known here
inline constexpr GuestAddress kAt82007548 =
    0x82007548;  // value not known here; read as kHistoryPositionZ, kShowcaseCaptionExtra
inline constexpr GuestAddress kAt8200754C =
    0x8200754C;  // value not known here; read as kGaugeBaseHeight, kIconSize, kPlateIconSize
inline constexpr GuestAddress kAt82007580 =
    0x82007580;  // value not known here; read as kLabelMeasureFormat, kMeasureFormat, kVersusMeasureFormat
inline constexpr GuestAddress kVersusTwoDigitShift = 0x8200759C;  // value not known here
inline constexpr GuestAddress kAt820075A0 =
    0x820075A0;  // value not known here; read as kBoardTitleWidth, kPageCounterX, kPresetEntranceLength
inline constexpr GuestAddress kDialogWidth = 0x820075A4;        // value not known here
inline constexpr GuestAddress kStartFloat0 = 0x820075BC;        // value not known here
inline constexpr GuestAddress kOpponentHistoryX1 = 0x820075E0;  // value not known here
inline constexpr GuestAddress kPreviewDepth = 0x8200793C;       // value not known here
inline constexpr GuestAddress kCaptionWindowZ = 0x820079A8;     // value not known here
inline constexpr GuestAddress kResultInfoLineAY = 0x820079AC;   // value not known here
inline constexpr GuestAddress kHubPanelSlideX = 0x820079B4;     // value not known here
inline constexpr GuestAddress kAt820079C0 = 0x820079C0;  // value not known here; read as kCountdownValueY, kCounterY
inline constexpr GuestAddress kBaseline = 0x820079C8;    // value not known here
inline constexpr GuestAddress kShownStepSceneOne = 0x820079F0;  // value not known here
inline constexpr GuestAddress kAt820079F4 = 0x820079F4;  // value not known here; read as kFadeOutStep, kRecoilAngleEven
inline constexpr GuestAddress kMenuPulseRate = 0x82007ADC;      // value not known here
inline constexpr GuestAddress kNameMeasureFormat = 0x82007B88;  // value not known here
inline constexpr GuestAddress kAt82007B98 = 0x82007B98;         // value not known here; read as kBannerY, kTitlePromptY
inline constexpr GuestAddress kAt82007C14 =
    0x82007C14;  // value not known here; read as kGenericTaskDescriptor, kPictureElementDescriptor, kScreenIconDescriptor
inline constexpr GuestAddress kDemoFocusX = 0x82007C60;   // value not known here
inline constexpr GuestAddress kAt82007CA8 = 0x82007CA8;   // value not known here; read as kLinkTimeInit, kMarkupScale
inline constexpr GuestAddress kSwayLiftCut = 0x82007CC8;  // value not known here
inline constexpr GuestAddress kLetterboxDepth = 0x82007CE8;     // value not known here
inline constexpr GuestAddress kTexCoordByteScale = 0x82007D18;  // value not known here
inline constexpr GuestAddress kAt82007D40 =
    0x82007D40;  // value not known here; read as kPercentAboveHundred, kSpriteAreaSlope
inline constexpr GuestAddress kAt82007D64 =
    0x82007D64;  // value not known here; read as the start menu's third W sprite x, a map step's and a picture panel's values
inline constexpr GuestAddress kAt82007D7C =
    0x82007D7C;  // value not known here; read as kDeflectBase, kSpinAnglePerSpeed
inline constexpr GuestAddress kSettlingHeight = 0x82007DAC;               // value not known here
inline constexpr GuestAddress kCharacter19FollowDescriptor = 0x82007DC8;  // value not known here
inline constexpr GuestAddress kCharacter19FadeDescriptor = 0x82007DDC;    // value not known here
inline constexpr GuestAddress kTurnStep = 0x82007DF0;                     // value not known here
inline constexpr GuestAddress kIntensityDecay = 0x82007DF4;               // value not known here
inline constexpr GuestAddress kBrightBase = 0x82007DF8;                   // value not known here
inline constexpr GuestAddress kAt82007DFC =
    0x82007DFC;  // value not known here; read as kBrightLimit, kDefaultSeparation
inline constexpr GuestAddress kFollowLabel = 0x82007E00;  // value not known here
inline constexpr GuestAddress kFadeLabel = 0x82007E0C;    // value not known here
inline constexpr GuestAddress kAt82007E18 =
    0x82007E18;  // value not known here; read as kChainClockOffset, kCornerOffsetY, kFollowLowBound, kInfoTextLineHeight, ...
inline constexpr GuestAddress kTrackedSpriteDescriptor = 0x82007E1C;  // value not known here
inline constexpr GuestAddress kSpriteLabel = 0x82007E30;              // value not known here
inline constexpr GuestAddress kScrollBBias = 0x82007E3C;              // value not known here
inline constexpr GuestAddress kSpriteSizeFactor = 0x82007E40;         // value not known here
inline constexpr GuestAddress kCountScale = 0x82007E54;               // value not known here
inline constexpr GuestAddress kScreenHeight = 0x82007E58;             // value not known here
inline constexpr GuestAddress kScreenWidth = 0x82007E5C;              // value not known here
inline constexpr GuestAddress kAt82007E60 =
    0x82007E60;  // value not known here; read as kLargestUpStep, kPerspectiveCosUpper
inline constexpr GuestAddress kAt82007E74 =
    0x82007E74;  // value not known here; read as kHudLift, kLabelScaleStep, kThirdGrow
inline constexpr GuestAddress kThirdLightColourRed = 0x82007E78;       // value not known here
inline constexpr GuestAddress kLightPairIntensity = 0x82007E7C;        // value not known here
inline constexpr GuestAddress kStandardLightName5 = 0x82007E80;        // value not known here
inline constexpr GuestAddress kStandardLightName4 = 0x82007E88;        // value not known here
inline constexpr GuestAddress kStandardLightName3 = 0x82007E90;        // value not known here
inline constexpr GuestAddress kStandardLightName2 = 0x82007E98;        // value not known here
inline constexpr GuestAddress kStandardLightName1 = 0x82007EA0;        // value not known here
inline constexpr GuestAddress kStandardLightName0 = 0x82007EAC;        // value not known here
inline constexpr GuestAddress kLanguageSetupLabel = 0x82007EB4;        // value not known here
inline constexpr GuestAddress kAmbientFieldDescriptor = 0x82008624;    // value not known here
inline constexpr GuestAddress kDriftingSpriteDescriptor = 0x82008638;  // value not known here
inline constexpr GuestAddress kBoxLowY = 0x8200864C;                   // value not known here
inline constexpr GuestAddress kDriftFallSpeed = 0x82008650;            // value not known here
inline constexpr GuestAddress kMeshTurnRateZ = 0x82008654;             // value not known here
inline constexpr GuestAddress kMeshTurnRateY = 0x82008658;             // value not known here
inline constexpr GuestAddress kMeshTurnRateX = 0x8200865C;             // value not known here
inline constexpr GuestAddress kPlateTextScale = 0x82008660;            // value not known here
inline constexpr GuestAddress kAt82008664 =
    0x82008664;  // value not known here; read as kCameraDim, kPulseFade, kTrioConstantA
inline constexpr GuestAddress kDriftFallLimit = 0x82008668;       // value not known here
inline constexpr GuestAddress kAmbientFallRateDown = 0x8200866C;  // value not known here
inline constexpr GuestAddress kAmbientFallRateUp = 0x82008670;    // value not known here
inline constexpr GuestAddress kDriftingSpriteLabel = 0x82008674;  // value not known here
inline constexpr GuestAddress kAmbientFieldLabel = 0x8200867C;    // value not known here
inline constexpr GuestAddress kEdgeWeight = 0x820086AC;           // value not known here
inline constexpr GuestAddress kAt820086B0 =
    0x820086B0;  // value not known here; read as kFlaggedEdgeWeight, kTriangleDepthFactor
inline constexpr GuestAddress kAmbientEmitterDescriptor = 0x820086C4;   // value not known here
inline constexpr GuestAddress kAmbientParticleDescriptor = 0x820086D8;  // value not known here
inline constexpr GuestAddress kParticleFloorLift = 0x820086EC;          // value not known here
inline constexpr GuestAddress kParticleFloorZHigh = 0x820086F0;         // value not known here
inline constexpr GuestAddress kParticleFloorZLow = 0x820086F4;          // value not known here
inline constexpr GuestAddress kParticleFloorXLow = 0x820086F8;          // value not known here
inline constexpr GuestAddress kCameraSpawnYawHigh = 0x820086FC;         // value not known here
inline constexpr GuestAddress kCameraSpawnPitchBase = 0x82008700;       // value not known here
inline constexpr GuestAddress kAt82008704 =
    0x82008704;  // value not known here; read as kCamera11FadeIn, kPieceOffsetBase
inline constexpr GuestAddress kParticleShadowDescriptor = 0x82008718;     // value not known here
inline constexpr GuestAddress kAmbientBoundZLow = 0x82008734;             // value not known here
inline constexpr GuestAddress kAmbientFallLimit = 0x82008738;             // value not known here
inline constexpr GuestAddress kAmbientEdgeQZ = 0x8200873C;                // value not known here
inline constexpr GuestAddress kAmbientEdgeQX = 0x82008740;                // value not known here
inline constexpr GuestAddress kSwarmFarZ = 0x82008744;                    // value not known here
inline constexpr GuestAddress kAmbientBoundXLow = 0x82008748;             // value not known here
inline constexpr GuestAddress kDriftBase = 0x8200874C;                    // value not known here
inline constexpr GuestAddress kForceFieldKind0Descriptor = 0x82008760;    // value not known here
inline constexpr GuestAddress kForceFieldKind3Descriptor = 0x8200877C;    // value not known here
inline constexpr GuestAddress kForceFieldKind1Descriptor = 0x82008798;    // value not known here
inline constexpr GuestAddress kForceFieldKind2Descriptor = 0x820087B4;    // value not known here
inline constexpr GuestAddress kForceFieldKind4Descriptor = 0x820087D0;    // value not known here
inline constexpr GuestAddress kForceFieldManagerDescriptor = 0x820087EC;  // value not known here
inline constexpr GuestAddress kSwayLiftAmplitudeA = 0x82008800;           // value not known here
inline constexpr GuestAddress kSwayLiftJitter = 0x82008804;               // value not known here
inline constexpr GuestAddress kSwayRestDepth = 0x82008808;                // value not known here
inline constexpr GuestAddress kSwayYawJitterShare = 0x8200880C;           // value not known here
inline constexpr GuestAddress kSwayJitterShare = 0x82008810;              // value not known here
inline constexpr GuestAddress kSwayPitchJitterBase = 0x82008814;          // value not known here
inline constexpr GuestAddress kSwayLiftCutB = 0x82008818;                 // value not known here
inline constexpr GuestAddress kSwayLiftRateB = 0x8200881C;                // value not known here
inline constexpr GuestAddress kSwayLiftAmplitudeB = 0x82008820;           // value not known here
inline constexpr GuestAddress kSwayLiftJitterB = 0x82008824;              // value not known here
inline constexpr GuestAddress kGustExponent = 0x82008828;                 // value not known here
inline constexpr GuestAddress kBoxScaleZ = 0x82008830;                    // value not known here
inline constexpr GuestAddress kGustConeB = 0x82008834;                    // value not known here
inline constexpr GuestAddress kConeBasisLowY = 0x82008838;                // value not known here
inline constexpr GuestAddress kTextScale = 0x8200883C;                    // value not known here
inline constexpr GuestAddress kGustLiftAmplitude = 0x820088A8;            // value not known here
inline constexpr GuestAddress kTravellingGustScale = 0x820088AC;          // value not known here
inline constexpr GuestAddress kAt82008914 =
    0x82008914;  // value not known here; read as kBodyRadius, kPartScale, kRingStartRadius, kTipHeightThreshold
inline constexpr GuestAddress kMode8SecondFactor = 0x82008918;         // value not known here
inline constexpr GuestAddress kBurstGrowthRate = 0x8200891C;           // value not known here
inline constexpr GuestAddress kForceFieldManagerLabel = 0x82008920;    // value not known here
inline constexpr GuestAddress kForceFieldKind0Label = 0x8200892C;      // value not known here
inline constexpr GuestAddress kForceFieldKind1Label = 0x82008938;      // value not known here
inline constexpr GuestAddress kForceFieldKind2Label = 0x82008944;      // value not known here
inline constexpr GuestAddress kForceFieldKind3Label = 0x82008950;      // value not known here
inline constexpr GuestAddress kForceFieldKind4Label = 0x8200895C;      // value not known here
inline constexpr GuestAddress kStageExtraTaskDescriptor = 0x82008968;  // value not known here
inline constexpr GuestAddress kStageExtraTaskLabel = 0x8200897C;       // value not known here
inline constexpr GuestAddress kLowHeightShadeLabel = 0x82008988;       // value not known here
inline constexpr GuestAddress kCaptionTaskDescriptor = 0x820089B4;     // value not known here
inline constexpr GuestAddress kDefaultY = 0x820089C8;                  // value not known here
inline constexpr GuestAddress kCaptionLabel = 0x820089CC;              // value not known here
inline constexpr GuestAddress kSurfaceVariantSizeRatio = 0x820089D8;   // value not known here
inline constexpr GuestAddress kBurstTaskLabel = 0x820089DC;            // value not known here
inline constexpr GuestAddress kGroundBurstLabel = 0x820089E4;          // value not known here
inline constexpr GuestAddress kRingRiseChange = 0x820089EC;            // value not known here
inline constexpr GuestAddress kImpactRingLabel = 0x820089F0;           // value not known here
inline constexpr GuestAddress kImpactQuadLabel = 0x820089F8;           // value not known here
inline constexpr GuestAddress kImpactBurstLabelB = 0x82008A00;         // value not known here
inline constexpr GuestAddress kImpactBurstLabelA = 0x82008A08;         // value not known here
inline constexpr GuestAddress kCaptionFormat_8A10 = 0x82008A10;        // value not known here
inline constexpr GuestAddress kAt82008A18 =
    0x82008A18;  // value not known here; read as kBarLift, kSideWallLimit, kTextDrop, kTextSpacing
inline constexpr GuestAddress kStyleFormat = 0x82008A1C;  // value not known here
inline constexpr GuestAddress kBandRight = 0x82008A24;    // value not known here
inline constexpr GuestAddress kAt82008A28 = 0x82008A28;   // value not known here; read as kBandLeft, kDrawnPoseLength
inline constexpr GuestAddress kTrackedPointDrop = 0x82008A2C;      // value not known here
inline constexpr GuestAddress kParticleArrayDamping = 0x82008A4C;  // value not known here
inline constexpr GuestAddress kAt82008A50 =
    0x82008A50;  // value not known here; read as kCountBackingDepth, kTwoListBandDepth, kVersusBandDepth
inline constexpr GuestAddress kAt82008A60 = 0x82008A60;   // value not known here; read as kEffectSizeScale, kSlideRate
inline constexpr GuestAddress kCentrePullB = 0x82008A68;  // value not known here
inline constexpr GuestAddress kLocalLightDistance = 0x82008A7C;  // value not known here
inline constexpr GuestAddress kAt82008A80 = 0x82008A80;  // value not known here; read as kBoxLowXZ, kDirLightPositionX
inline constexpr GuestAddress kGroupValue = 0x82008AE0;  // value not known here
inline constexpr GuestAddress kElevationLimitUnit = 0x82008E00;           // value not known here
inline constexpr GuestAddress kRumbleSlopeC = 0x82008E08;                 // value not known here
inline constexpr GuestAddress kAchievementCondition19Class = 0x82009D90;  // value not known here
inline constexpr GuestAddress kAchievementCondition20Class = 0x82009D98;  // value not known here
inline constexpr GuestAddress kAchievementCondition21Class = 0x82009DA0;  // value not known here
inline constexpr GuestAddress kAchievementCondition22Class = 0x82009DA8;  // value not known here
inline constexpr GuestAddress kAchievementCondition23Class = 0x82009DB0;  // value not known here
inline constexpr GuestAddress kMarkupOpeningFormat = 0x82009DB8;          // value not known here
inline constexpr GuestAddress kHeaderLineFormat = 0x82009DC0;             // value not known here
inline constexpr GuestAddress kHeaderScreenFormat = 0x82009DCC;           // value not known here
inline constexpr GuestAddress kAt82009DD8 = 0x82009DD8;       // value not known here; read as kNameMarker, kTagText
inline constexpr GuestAddress kPanelShade4 = 0x82009DE0;      // value not known here
inline constexpr GuestAddress kPanelBlue_9DE4 = 0x82009DE4;   // value not known here
inline constexpr GuestAddress kPanelGreen_9DE8 = 0x82009DE8;  // value not known here
inline constexpr GuestAddress kPanelRed = 0x82009DEC;         // value not known here
inline constexpr GuestAddress kMarkerFormat0 = 0x82009DF0;    // value not known here
inline constexpr GuestAddress kMarkerFormat1 = 0x82009DFC;    // value not known here
inline constexpr GuestAddress kMarkerVerticalOffset = 0x82009E08;  // value not known here
inline constexpr GuestAddress kMarkerFormat2 = 0x82009E0C;         // value not known here
inline constexpr GuestAddress kMarkerFormat3 = 0x82009E18;         // value not known here
inline constexpr GuestAddress kAt82009E28 =
    0x82009E28;  // value not known here; read as kCountTotalHeightScale, kResultTitleSize
inline constexpr GuestAddress kMarkerSideArgumentB = 0x82009E30;     // value not known here
inline constexpr GuestAddress kMarkerHorizontalOffset = 0x82009E38;  // value not known here
inline constexpr GuestAddress kMarkupFixedText = 0x82009E3C;         // value not known here
inline constexpr GuestAddress kArrowCornerStep = 0x82009E44;         // value not known here
inline constexpr GuestAddress kArrowAngleLeft = 0x82009E48;          // value not known here
inline constexpr GuestAddress kArrowAngleUp = 0x82009E4C;            // value not known here
inline constexpr GuestAddress kNameBoxSecondLine = 0x82009E58;       // value not known here
inline constexpr GuestAddress kNoticeMarkerWidth = 0x82009E5C;       // value not known here
inline constexpr GuestAddress kGridResultFrameWidth = 0x82009E60;    // value not known here
inline constexpr GuestAddress kAt82009E64 =
    0x82009E64;  // value not known here; read as the unlock notice's first marker y, a confirm box's value
inline constexpr GuestAddress kCountTotalX = 0x82009E68;      // value not known here
inline constexpr GuestAddress kNoticeChoiceY0 = 0x82009E6C;   // value not known here
inline constexpr GuestAddress kNoticeQuestionY = 0x82009E70;  // value not known here
inline constexpr GuestAddress kAt82009E74 =
    0x82009E74;  // value not known here; read as kNamedFormat, kNoticeTitleFormat
inline constexpr GuestAddress kAt82009E7C = 0x82009E7C;   // value not known here; read as kDialogHeight, kNoticeTitleY
inline constexpr GuestAddress kNoticeRectY = 0x82009E80;  // value not known here
inline constexpr GuestAddress kNoticeRectWidth = 0x82009E84;  // value not known here
inline constexpr GuestAddress kLeaveBoxX = 0x82009E88;        // value not known here
inline constexpr GuestAddress kAt82009E8C =
    0x82009E8C;  // value not known here; read as kDetailThreshold1, kHomeX, kLeaveBoxY, kShadowBoxMaxXZ, ...
inline constexpr GuestAddress kPanelHeight = 0x82009E90;    // value not known here
inline constexpr GuestAddress kDialogX = 0x82009E94;        // value not known here
inline constexpr GuestAddress kDialogY = 0x82009E98;        // value not known here
inline constexpr GuestAddress kAt82009E9C = 0x82009E9C;     // value not known here; read as kCardHeight, kCursorOriginX
inline constexpr GuestAddress kCursorOriginY = 0x82009EA0;  // value not known here
inline constexpr GuestAddress kFrictionA = 0x82009EA4;      // value not known here
inline constexpr GuestAddress kPriceThreshold1 = 0x82009EA8;  // value not known here
inline constexpr GuestAddress kPriceThreshold2 = 0x82009EAC;  // value not known here
inline constexpr GuestAddress kPriceFormat = 0x82009EB0;      // value not known here
inline constexpr GuestAddress kAt82009EB8 =
    0x82009EB8;  // value not known here; read as kBoxHeight, kCountIconHalfSize, kFinaleEffectArgument, kItemIconHalfSize, ...
inline constexpr GuestAddress kFundsDigitFormat = 0x82009EBC;  // value not known here
inline constexpr GuestAddress kAt82009ED0 =
    0x82009ED0;  // value not known here; read as kFundsColour, kResultCaptionSize, kTwoListSharedScale, kVersusSharedScale
inline constexpr GuestAddress kFundsSize = 0x82009ED8;   // value not known here
inline constexpr GuestAddress kAt82009EE0 = 0x82009EE0;  // value not known here; read as kFundsScale, kStageDrawRange
inline constexpr GuestAddress kZeroFundsFormat = 0x82009EE4;  // value not known here
inline constexpr GuestAddress kFundsFormat = 0x82009EF0;      // value not known here
inline constexpr GuestAddress kNoVariantText = 0x82009EF8;    // value not known here
inline constexpr GuestAddress kAt82009F00 = 0x82009F00;  // value not known here; read as kFocusBase, kGuardBearingLimit
inline constexpr GuestAddress kCategoryHeadingFormat = 0x82009F04;  // value not known here
inline constexpr GuestAddress kAt82009F10 =
    0x82009F10;  // value not known here; read as kNumberLineFormat, kNumberedHeadingFormat
inline constexpr GuestAddress kAt82009F18 = 0x82009F18;           // value not known here; read as kHeadingX, kRowStart
inline constexpr GuestAddress kHeadingStyleFormat = 0x82009F1C;   // value not known here
inline constexpr GuestAddress kBandYKind4 = 0x82009F24;           // value not known here
inline constexpr GuestAddress kEntryLegend3Format = 0x82009F28;   // value not known here
inline constexpr GuestAddress kEntryLegend21Format = 0x82009F40;  // value not known here
inline constexpr GuestAddress kEntryLegendGFFormat = 0x82009F50;  // value not known here
inline constexpr GuestAddress kBoxY = 0x82009F60;                 // value not known here
inline constexpr GuestAddress kCallerTextFormat = 0x82009F64;     // value not known here
inline constexpr GuestAddress kMenuSpriteSmallStep = 0x82009F6C;  // value not known here
inline constexpr GuestAddress kAt82009F70 =
    0x82009F70;  // value not known here; read as kMenuSpriteGlide, kSide0Facing, kTurnUpperLimit
inline constexpr GuestAddress kMenuSpriteWideDepth = 0x82009F74;  // value not known here
inline constexpr GuestAddress kAt82009F78 =
    0x82009F78;  // value not known here; read as kCountNameBoxY, kMenuSpriteWideWidth, kShadowFloat070Y
inline constexpr GuestAddress kDefaultMenuSpriteName = 0x82009F7C;  // value not known here
inline constexpr GuestAddress kMenuPictureName = 0x82009F84;        // value not known here
inline constexpr GuestAddress kAt82009F8C = 0x82009F8C;  // value not known here; read as kMenuPictureDepth, kSpriteZ
inline constexpr GuestAddress kInfoListSpriteY = 0x82009F90;      // value not known here
inline constexpr GuestAddress kInfoListSpriteX = 0x82009F94;      // value not known here
inline constexpr GuestAddress kInfoListItemY = 0x82009F98;        // value not known here
inline constexpr GuestAddress kInfoListTitleFormat = 0x82009F9C;  // value not known here
inline constexpr GuestAddress kAt82009FC0 =
    0x82009FC0;  // value not known here; read as the information list's profile format, a player panel's profile format
inline constexpr GuestAddress kInfoListProfileY = 0x82009FD0;        // value not known here
inline constexpr GuestAddress kInfoValueFormat = 0x82009FD8;         // value not known here
inline constexpr GuestAddress kInfoValueExtentFormat = 0x82009FE8;   // value not known here
inline constexpr GuestAddress kPointsPanelFundsY = 0x82009FF0;       // value not known here
inline constexpr GuestAddress kPointsPanelLabelFormat = 0x82009FF8;  // value not known here
inline constexpr GuestAddress kPointsPanelPointsY = 0x8200A008;      // value not known here
inline constexpr GuestAddress kBookTitleStyleFormat = 0x8200A010;    // value not known here
inline constexpr GuestAddress kBookClearFormat = 0x8200A018;         // value not known here
inline constexpr GuestAddress kBookRectX = 0x8200A020;               // value not known here
inline constexpr GuestAddress kBookRectY = 0x8200A024;               // value not known here
inline constexpr GuestAddress kLoadingY = 0x8200A028;                // value not known here
inline constexpr GuestAddress kBookTextX = 0x8200A030;               // value not known here
inline constexpr GuestAddress kPanelHomeX = 0x8200A034;              // value not known here
inline constexpr GuestAddress kBookUpperMarkerY = 0x8200A038;        // value not known here
inline constexpr GuestAddress kAt8200A03C =
    0x8200A03C;  // value not known here; read as the book's lower marker y, an item panel's text y
inline constexpr GuestAddress kItemPanelStyleFormat = 0x8200A04C;     // value not known here
inline constexpr GuestAddress kItemPanelScale = 0x8200A058;           // value not known here
inline constexpr GuestAddress kCategoryPanelDoneY = 0x8200A060;       // value not known here
inline constexpr GuestAddress kCategoryPanelDoneFormat = 0x8200A064;  // value not known here
inline constexpr GuestAddress kAt8200A070 =
    0x8200A070;  // value not known here; read as kStyleRestore, kWaitCloseFormat
inline constexpr GuestAddress kCategoryPanelColourFormat = 0x8200A074;  // value not known here
inline constexpr GuestAddress kElementHeight = 0x8200A07C;              // value not known here
inline constexpr GuestAddress kNoticePanelListFormat = 0x8200A080;      // value not known here
inline constexpr GuestAddress kFinaleStagingMark = 0x8200A088;          // value not known here
inline constexpr GuestAddress kNoticePanelTitleFormat = 0x8200A08C;     // value not known here
inline constexpr GuestAddress kInfoPanelKind3Width = 0x8200A094;        // value not known here
inline constexpr GuestAddress kInfoPanelTaskName = 0x8200A098;          // value not known here
inline constexpr GuestAddress kInfoPanelKind3X = 0x8200A0A0;            // value not known here
inline constexpr GuestAddress kNoticeInfoPanelName = 0x8200A0A4;        // value not known here
inline constexpr GuestAddress kPictureInfoPanelY = 0x8200A0B0;          // value not known here
inline constexpr GuestAddress kSecondOverlaySpriteName = 0x8200A0B4;    // value not known here
inline constexpr GuestAddress kSecondOverlayDepth = 0x8200A0BC;         // value not known here
inline constexpr GuestAddress kFirstOverlaySpriteName = 0x8200A0C0;     // value not known here
inline constexpr GuestAddress kFirstOverlayDepth = 0x8200A0C8;          // value not known here
inline constexpr GuestAddress kPictureSpriteScale = 0x8200A0CC;         // value not known here
inline constexpr GuestAddress kPortraitSpriteName = 0x8200A0D0;         // value not known here
inline constexpr GuestAddress kPictureSpriteY = 0x8200A0D8;             // value not known here
inline constexpr GuestAddress kAt8200A0DC =
    0x8200A0DC;  // value not known here; read as a picture sprite's x, the grid sprites' depth
inline constexpr GuestAddress kMenuGroupTaskName = 0x8200A0E0;  // value not known here
inline constexpr GuestAddress kMenuGroupValue = 0x8200A0EC;     // value not known here
inline constexpr GuestAddress kAt8200A0F0 =
    0x8200A0F0;  // value not known here; read as a choice box's frame size, a picture panel's y
inline constexpr GuestAddress kAt8200A0F4 =
    0x8200A0F4;  // value not known here; read as a choice box's first quad y, a category panel's width
inline constexpr GuestAddress kPageY = 0x8200A0F8;                  // value not known here
inline constexpr GuestAddress kCategoryInfoPanelName = 0x8200A0FC;  // value not known here
inline constexpr GuestAddress kHighlightWidth = 0x8200A108;         // value not known here
inline constexpr GuestAddress kVersusSharedValueY = 0x8200A10C;     // value not known here
inline constexpr GuestAddress kValueInfoPanelName = 0x8200A110;     // value not known here
inline constexpr GuestAddress kIntroTextY = 0x8200A11C;             // value not known here
inline constexpr GuestAddress kValueInfoPanelY = 0x8200A120;        // value not known here
inline constexpr GuestAddress kAt8200A124 =
    0x8200A124;  // value not known here; read as kChangeInset, kShadowAlphaScale, kSide0InnerX
inline constexpr GuestAddress kItemInfoSpriteDepth = 0x8200A128;  // value not known here
inline constexpr GuestAddress kItemInfoPanelName = 0x8200A12C;    // value not known here
inline constexpr GuestAddress kLinkArrowName = 0x8200A134;        // value not known here
inline constexpr GuestAddress kGlowName = 0x8200A13C;             // value not known here
inline constexpr GuestAddress kDotName = 0x8200A144;              // value not known here
inline constexpr GuestAddress kPathDotsPerUnit = 0x8200A14C;      // value not known here
inline constexpr GuestAddress kItemIconStepY = 0x8200A150;        // value not known here
inline constexpr GuestAddress kPlacedSpriteY = 0x8200A154;        // value not known here
inline constexpr GuestAddress kAt8200A158 =
    0x8200A158;  // value not known here; read as the character grid's page element span, a setting screen's element x
inline constexpr GuestAddress kCharacterGridCellDrop = 0x8200A15C;  // value not known here
inline constexpr GuestAddress kAt8200A160 =
    0x8200A160;  // value not known here; read as the character grid page's bank value, the grid set-up's unselected float
inline constexpr GuestAddress kCharacterGridCursorName = 0x8200A164;  // value not known here
inline constexpr GuestAddress kAt8200A16C =
    0x8200A16C;  // value not known here; read as the option score's value offset, the character grid's first column x
inline constexpr GuestAddress kCharacterGridCursorTop = 0x8200A170;       // value not known here
inline constexpr GuestAddress kGroupName = 0x8200A174;                    // value not known here
inline constexpr GuestAddress kCharacterGridCellLeft = 0x8200A180;        // value not known here
inline constexpr GuestAddress kCharacterGridRowTop = 0x8200A184;          // value not known here
inline constexpr GuestAddress kBackdropZ = 0x8200A188;                    // value not known here
inline constexpr GuestAddress kCharacterGridBackdropHeight = 0x8200A18C;  // value not known here
inline constexpr GuestAddress kTwoListIconBX = 0x8200A190;                // value not known here
inline constexpr GuestAddress kWinPoseLength = 0x8200A194;                // value not known here
inline constexpr GuestAddress kItemPagePixelIconName = 0x8200A198;        // value not known here
inline constexpr GuestAddress kItemPageRowIconName = 0x8200A1A4;          // value not known here
inline constexpr GuestAddress kItemPageRowIconX = 0x8200A1B0;             // value not known here
inline constexpr GuestAddress kItemPagePixelX = 0x8200A1B4;               // value not known here
inline constexpr GuestAddress kItemPagePixelY = 0x8200A1B8;               // value not known here
inline constexpr GuestAddress kItemPageGroupTaskName = 0x8200A1BC;        // value not known here
inline constexpr GuestAddress kItemPageGroupValue = 0x8200A1C8;           // value not known here
inline constexpr GuestAddress kPriceIconName = 0x8200A1DC;                // value not known here
inline constexpr GuestAddress kDeceleration = 0x8200A1E4;                 // value not known here
inline constexpr GuestAddress kRestAngle = 0x8200A1E8;                    // value not known here
inline constexpr GuestAddress kModelX = 0x8200A1EC;                       // value not known here
inline constexpr GuestAddress kModelY = 0x8200A1F0;                       // value not known here
inline constexpr GuestAddress kLockedText = 0x8200A1F4;                   // value not known here
inline constexpr GuestAddress kRowTextX = 0x8200A1FC;                     // value not known here
inline constexpr GuestAddress kFirstRowY = 0x8200A200;                    // value not known here
inline constexpr GuestAddress kListTextX = 0x8200A204;                    // value not known here
inline constexpr GuestAddress kClipBottom = 0x8200A208;                   // value not known here
inline constexpr GuestAddress kCountColumnStep = 0x8200A20C;              // value not known here
inline constexpr GuestAddress kWindowBottom = 0x8200A210;                 // value not known here
inline constexpr GuestAddress kMarkerX = 0x8200A214;                      // value not known here
inline constexpr GuestAddress kListFirstY = 0x8200A218;                   // value not known here
inline constexpr GuestAddress kAt8200A21C = 0x8200A21C;                   // value not known here; read as kArrowX
inline constexpr GuestAddress kAt8200A220 = 0x8200A220;    // value not known here; read as kDownArrowY, kLowerEdge
inline constexpr GuestAddress kWindowHeight = 0x8200A224;  // value not known here
inline constexpr GuestAddress kCountTotalMaxWidth = 0x8200A228;  // value not known here
inline constexpr GuestAddress kNextSlide = 0x8200A22C;           // value not known here
inline constexpr GuestAddress kBoxRest = 0x8200A230;             // value not known here
inline constexpr GuestAddress kLeaveBoxQuadY1 = 0x8200A234;      // value not known here
inline constexpr GuestAddress kLeaveBoxQuadY0 = 0x8200A238;      // value not known here
inline constexpr GuestAddress kLeaveBoxChoiceY1 = 0x8200A23C;    // value not known here
inline constexpr GuestAddress kLeaveBoxChoiceY0 = 0x8200A240;    // value not known here
inline constexpr GuestAddress kTitleStyle = 0x8200A244;          // value not known here
inline constexpr GuestAddress kLeaveBoxFrameX = 0x8200A24C;      // value not known here
inline constexpr GuestAddress kLeaveBoxFrameY = 0x8200A250;      // value not known here
inline constexpr GuestAddress kAt8200A254 =
    0x8200A254;  // value not known here; read as the leave box's frame size, a player panel's third x
inline constexpr GuestAddress kChoiceBoxChoiceY1 = 0x8200A258;  // value not known here
inline constexpr GuestAddress kChoiceBoxChoiceY0 = 0x8200A25C;  // value not known here
inline constexpr GuestAddress kAt8200A260 = 0x8200A260;      // value not known here; read as kBackdropY, kPanelSpread
inline constexpr GuestAddress kPanelWidth = 0x8200A264;      // value not known here
inline constexpr GuestAddress kBookSpriteX1 = 0x8200A268;    // value not known here
inline constexpr GuestAddress kSpriteY = 0x8200A26C;         // value not known here
inline constexpr GuestAddress kInfoName = 0x8200A270;        // value not known here
inline constexpr GuestAddress kInfoY = 0x8200A278;           // value not known here
inline constexpr GuestAddress kSpriteOffsetA = 0x8200A27C;   // value not known here
inline constexpr GuestAddress kGridPageFrameY = 0x8200A280;  // value not known here
inline constexpr GuestAddress kGridPageFrameDepth = 0x8200A284;  // value not known here
inline constexpr GuestAddress kAt8200A288 =
    0x8200A288;  // value not known here; read as kScalerWidthFactor, kTwoListSummaryBX
inline constexpr GuestAddress kGridPageFrameHeight = 0x8200A28C;     // value not known here
inline constexpr GuestAddress kCounterX = 0x8200A290;                // value not known here
inline constexpr GuestAddress kPageY_A294 = 0x8200A294;              // value not known here
inline constexpr GuestAddress kGridResultModeFourWait = 0x8200A298;  // value not known here
inline constexpr GuestAddress kFundsGrowthMarkX = 0x8200A2A0;        // value not known here
inline constexpr GuestAddress kGridResultFundsX = 0x8200A2A8;        // value not known here
inline constexpr GuestAddress kGridResultFundsLabelX = 0x8200A2AC;   // value not known here
inline constexpr GuestAddress kPointsGrowthMarkX = 0x8200A2B0;       // value not known here
inline constexpr GuestAddress kGrowthMarkFormat = 0x8200A2B8;        // value not known here
inline constexpr GuestAddress kCaptionAY = 0x8200A2D0;               // value not known here
inline constexpr GuestAddress kGridResultLineY = 0x8200A2D8;         // value not known here
inline constexpr GuestAddress kGridResultFrameY = 0x8200A2DC;        // value not known here
inline constexpr GuestAddress kGridResultTitleFormat = 0x8200A2E0;   // value not known here
inline constexpr GuestAddress kGridResultTitleX = 0x8200A2EC;        // value not known here
inline constexpr GuestAddress kGridResultTitleY = 0x8200A2F0;        // value not known here
inline constexpr GuestAddress kAt8200A2F4 =
    0x8200A2F4;  // value not known here; read as kFrameDebugFormat, kLabelStyleFormat
inline constexpr GuestAddress kGridResultRightX = 0x8200A2FC;        // value not known here
inline constexpr GuestAddress kColourFormat = 0x8200A300;            // value not known here
inline constexpr GuestAddress kGridResultOutlineY = 0x8200A308;      // value not known here
inline constexpr GuestAddress kGridResultOutlineWidth = 0x8200A30C;  // value not known here
inline constexpr GuestAddress kGridResultLeftX = 0x8200A310;         // value not known here
inline constexpr GuestAddress kAt8200A314 =
    0x8200A314;  // value not known here; read as kBlockStyleFormat, kLabelCaptionFormat, kLabelsDepthFormat
inline constexpr GuestAddress kGridResultClearFormat = 0x8200A318;    // value not known here
inline constexpr GuestAddress kGridResultCaptionFormat = 0x8200A320;  // value not known here
inline constexpr GuestAddress kGridResultKind2Second = 0x8200A32C;    // value not known here
inline constexpr GuestAddress kGridResultKind1Second = 0x8200A33C;    // value not known here
inline constexpr GuestAddress kGridResultKind0Second = 0x8200A350;    // value not known here
inline constexpr GuestAddress kGridResultKind4First = 0x8200A378;     // value not known here
inline constexpr GuestAddress kGridResultKind3First = 0x8200A388;     // value not known here
inline constexpr GuestAddress kGridResultKind2First = 0x8200A3A0;     // value not known here
inline constexpr GuestAddress kGridResultKind0First = 0x8200A3B4;     // value not known here
inline constexpr GuestAddress kAt8200A3CC =
    0x8200A3CC;  // value not known here; read as kAttractTimeStage4, kBarStepX, kFixedDamage, kReactionTwoAmount
inline constexpr GuestAddress kPriceChoiceSecondY = 0x8200A3D0;      // value not known here
inline constexpr GuestAddress kPriceChoiceSecondTextY = 0x8200A3D4;  // value not known here
inline constexpr GuestAddress kPriceChoiceFirstTextY = 0x8200A3D8;   // value not known here
inline constexpr GuestAddress kAt8200A3DC =
    0x8200A3DC;  // value not known here; read as the option score's value drop, an overlay's text y, a records roll anchor, the start menu's highlight offset
inline constexpr GuestAddress kPriceChoicePanelX = 0x8200A3E0;  // value not known here
inline constexpr GuestAddress kPriceChoicePanelY = 0x8200A3E4;  // value not known here
inline constexpr GuestAddress kAt8200A3E8 =
    0x8200A3E8;  // value not known here; read as an overlay's rectangle height, the hub's online dialog y
inline constexpr GuestAddress kTextNoticeX = 0x8200A418;                    // value not known here
inline constexpr GuestAddress kTextNoticeWidth = 0x8200A41C;                // value not known here
inline constexpr GuestAddress kNoticeName = 0x8200A420;                     // value not known here
inline constexpr GuestAddress kPanelName = 0x8200A428;                      // value not known here
inline constexpr GuestAddress kPlayerPanelNameFormat = 0x8200A434;          // value not known here
inline constexpr GuestAddress kPlayerPanelLine3Y = 0x8200A448;              // value not known here
inline constexpr GuestAddress kPlayerPanelSecondFormat = 0x8200A450;        // value not known here
inline constexpr GuestAddress kPlayerPanelLine2Y = 0x8200A460;              // value not known here
inline constexpr GuestAddress kPlayerPanelSecondExtentFormat = 0x8200A468;  // value not known here
inline constexpr GuestAddress kPlayerPanelFirstFormat = 0x8200A474;         // value not known here
inline constexpr GuestAddress kPlayerPanelLine1Y = 0x8200A488;              // value not known here
inline constexpr GuestAddress kPlayerPanelFirstExtentFormat = 0x8200A490;   // value not known here
inline constexpr GuestAddress kPlayerPanelBarBottom = 0x8200A49C;           // value not known here
inline constexpr GuestAddress kPlayerPanelBarMiddle = 0x8200A4A0;           // value not known here
inline constexpr GuestAddress kAt8200A4A4 =
    0x8200A4A4;  // value not known here; read as the hub's title width, a player panel's width
inline constexpr GuestAddress kPlayerPanelTop = 0x8200A4A8;                 // value not known here
inline constexpr GuestAddress kResultInfoOtherFirstFormat = 0x8200A4AC;     // value not known here
inline constexpr GuestAddress kResultInfoTitleFormat = 0x8200A4BC;          // value not known here
inline constexpr GuestAddress kResultInfoOwnProfileFormat = 0x8200A4CC;     // value not known here
inline constexpr GuestAddress kEntryLinkGroupTaskName = 0x8200A4DC;         // value not known here
inline constexpr GuestAddress kCategoryEntrySpriteName = 0x8200A4E4;        // value not known here
inline constexpr GuestAddress kCategoryEntrySecondSpriteName = 0x8200A4EC;  // value not known here
inline constexpr GuestAddress kCategoryMapPageSpriteName = 0x8200A4F4;      // value not known here
inline constexpr GuestAddress kCategoryMapPageTaskName = 0x8200A4FC;        // value not known here
inline constexpr GuestAddress kPurchasePageGroupTaskName = 0x8200A504;      // value not known here
inline constexpr GuestAddress kPurchasePageGroupValue = 0x8200A510;         // value not known here
inline constexpr GuestAddress kPurchasePageOriginY0 = 0x8200A514;           // value not known here
inline constexpr GuestAddress kAt8200A518 =
    0x8200A518;  // value not known here; read as kNewFadeFrom, kStaticOverlayValue
inline constexpr GuestAddress kPagePanelName = 0x8200A51C;    // value not known here
inline constexpr GuestAddress kPageCounterY = 0x8200A528;     // value not known here
inline constexpr GuestAddress kIntroPanelName = 0x8200A52C;   // value not known here
inline constexpr GuestAddress kIntroTextFormat = 0x8200A53C;  // value not known here
inline constexpr GuestAddress kElementY = 0x8200A548;         // value not known here
inline constexpr GuestAddress kAt8200B3C0 =
    0x8200B3C0;  // value not known here; read as kBaseListenerVtable, kListenerBaseClass
inline constexpr GuestAddress kElementWidth = 0x8200A54C;    // value not known here
inline constexpr GuestAddress kHighlightInset = 0x8200B510;  // value not known here
inline constexpr GuestAddress kAt8200B544 =
    0x8200B544;  // value not known here; read as the records header's help y, its title piece's height
inline constexpr GuestAddress kResultHeight = 0x8200B574;       // value not known here
inline constexpr GuestAddress kHistoryPositionY = 0x8200B648;   // value not known here
inline constexpr GuestAddress kItemIconFirstY = 0x8200B684;     // value not known here
inline constexpr GuestAddress kScreenScaleFactor = 0x8200B688;  // value not known here
inline constexpr GuestAddress kTimerTestValue = 0x8200B68C;     // value not known here
inline constexpr GuestAddress kTimerX = 0x8200B6C4;             // value not known here
inline constexpr GuestAddress kAt8200B768 =
    0x8200B768;  // value not known here; read as kParamScalar0Default, kWaitTextY
inline constexpr GuestAddress kHubLabelWidth = 0x8200B784;            // value not known here
inline constexpr GuestAddress kPlateIconOffset = 0x8200B788;          // value not known here
inline constexpr GuestAddress kPopSizeSmall = 0x8200B7C4;             // value not known here
inline constexpr GuestAddress kRecordsSideArrowY = 0x8200B7F8;        // value not known here
inline constexpr GuestAddress kSpecialBoutLength = 0x8200B80C;        // value not known here
inline constexpr GuestAddress kPreviewStep = 0x8200B880;              // value not known here
inline constexpr GuestAddress kCountBackingCap = 0x8200B934;          // value not known here
inline constexpr GuestAddress kPromptY = 0x8200B93C;                  // value not known here
inline constexpr GuestAddress kPanelX = 0x8200B968;                   // value not known here
inline constexpr GuestAddress kParticleArrayPoolRadius = 0x8200B98C;  // value not known here
inline constexpr GuestAddress kCaptionExtentFormat = 0x8200B99C;      // value not known here
inline constexpr GuestAddress kSingleByteSpacing = 0x8200B9D8;        // value not known here
inline constexpr GuestAddress kFinaleFadeMark = 0x8200BAF0;           // value not known here
inline constexpr GuestAddress kHubBackdropTaskName = 0x8200BB44;      // value not known here
inline constexpr GuestAddress kLockDecayAbove = 0x8200BC08;           // value not known here
inline constexpr GuestAddress kCollisionShapeClass = 0x8200BDB8;      // value not known here
inline constexpr GuestAddress kSphereShapeClass = 0x8200BDCC;         // value not known here
inline constexpr GuestAddress kSweptSegmentShapeClass = 0x8200BDE0;   // value not known here
inline constexpr GuestAddress kTriangleShapeClass = 0x8200BDF4;       // value not known here
inline constexpr GuestAddress kMenuHubTopTable = 0x8200BE18;          // value not known here
inline constexpr GuestAddress kInvitationPathPart0 = 0x8200BE38;      // value not known here
inline constexpr GuestAddress kInvitationPathPart1 = 0x8200BFF8;      // value not known here
inline constexpr GuestAddress kInvitationPathPart2 = 0x8200C018;      // value not known here
inline constexpr GuestAddress kInvitationPathPart3 = 0x8200C038;      // value not known here
inline constexpr GuestAddress kInvitationPathPart4 = 0x8200C078;      // value not known here
inline constexpr GuestAddress kInvitationPathPart5 = 0x8200C098;      // value not known here
inline constexpr GuestAddress kInvitationPathPart6 = 0x8200C0B8;      // value not known here
inline constexpr GuestAddress kHubBackdropHook0 = 0x8200CA88;         // value not known here
inline constexpr GuestAddress kHubBackdropHook1 = 0x8200CAC8;         // value not known here
inline constexpr GuestAddress kHubBackdropHook2 = 0x8200CB08;         // value not known here
inline constexpr GuestAddress kHubBackdropHook3 = 0x8200CB48;         // value not known here
inline constexpr GuestAddress kDescriptorM4 = 0x8200CC08;             // value not known here
inline constexpr GuestAddress kMenuHubListClass = 0x8200CC1C;         // value not known here
inline constexpr GuestAddress kHubBackdropDescriptor = 0x8200CC38;    // value not known here
inline constexpr GuestAddress kMenuHubListenerClass = 0x8200CC4C;     // value not known here
inline constexpr GuestAddress kSuffixSubList = 0x8200CC7C;            // value not known here
inline constexpr GuestAddress kSuffixOther = 0x8200CC80;              // value not known here
inline constexpr GuestAddress kPathFormat = 0x8200CC8C;               // value not known here
inline constexpr GuestAddress kPanelRowFormat = 0x8200CC94;           // value not known here
inline constexpr GuestAddress kPanelCursorFormat = 0x8200CCAC;        // value not known here
inline constexpr GuestAddress kAt8200CD0C = 0x8200CD0C;  // value not known here; read as kColourByteScale, kColourUnit
inline constexpr GuestAddress kRowFormat = 0x8200CD10;   // value not known here
inline constexpr GuestAddress kCursorFormat = 0x8200CD28;  // value not known here
inline constexpr GuestAddress kMarkerFormat = 0x8200CD40;  // value not known here
inline constexpr GuestAddress kHubRowHeight = 0x8200CD54;  // value not known here
inline constexpr GuestAddress kHubRowTop = 0x8200CD58;     // value not known here
inline constexpr GuestAddress kAt8200CD5C =
    0x8200CD5C;  // value not known here; read as a notice band's x, the menu hub's highlight sway, the start menu's highlight sway
inline constexpr GuestAddress kHubRowX = 0x8200CD64;       // value not known here
inline constexpr GuestAddress kDescriptorM3 = 0x8200CD7C;  // value not known here
inline constexpr GuestAddress kDescriptorM9 = 0x8200CD90;  // value not known here
inline constexpr GuestAddress kAt8200CDA4 =
    0x8200CDA4;  // value not known here; read as kItemDrawRange, kStatsTextScale
inline constexpr GuestAddress kHubOverlayTaskName = 0x8200CDA8;     // value not known here
inline constexpr GuestAddress kBackdropSpriteW3 = 0x8200CDB0;       // value not known here
inline constexpr GuestAddress kBackdropSpriteW2 = 0x8200CDB8;       // value not known here
inline constexpr GuestAddress kBackdropSpriteW1 = 0x8200CDC0;       // value not known here
inline constexpr GuestAddress kBackdropSpriteO2 = 0x8200CDC8;       // value not known here
inline constexpr GuestAddress kBackdropSpriteO1 = 0x8200CDD0;       // value not known here
inline constexpr GuestAddress kHeaderSidePieceHeight = 0x8200CDD8;  // value not known here
inline constexpr GuestAddress kBackdropEntrySprite = 0x8200CDDC;    // value not known here
inline constexpr GuestAddress kBackdropSpriteB = 0x8200CDE4;        // value not known here
inline constexpr GuestAddress kBackdropSpriteA2 = 0x8200CDEC;       // value not known here
inline constexpr GuestAddress kBackdropSpriteA2X = 0x8200CDF4;      // value not known here
inline constexpr GuestAddress kBackdropSpriteA1 = 0x8200CDF8;       // value not known here
inline constexpr GuestAddress kBackdropSpriteAWidth = 0x8200CE00;   // value not known here
inline constexpr GuestAddress kMenuSwayAmplitude = 0x8200CE04;      // value not known here
inline constexpr GuestAddress kAt8200CE08 =
    0x8200CE08;  // value not known here; read as kDialogSpawnName, kNoticeSpawnName
inline constexpr GuestAddress kSaveSpawnName = 0x8200CE10;  // value not known here
inline constexpr GuestAddress kAt8200CE1C =
    0x8200CE1C;  // value not known here; read as the hub's row slide, the records screens' side slides
inline constexpr GuestAddress kScreenTitleSlideY = 0x8200CE20;    // value not known here
inline constexpr GuestAddress kPadConfigSpawnName = 0x8200CE24;   // value not known here
inline constexpr GuestAddress kStatusListSpawnName = 0x8200CE2C;  // value not known here
inline constexpr GuestAddress kBackdropSpawnName = 0x8200CE34;    // value not known here
inline constexpr GuestAddress kAt8200D1D8 =
    0x8200D1D8;  // value not known here; read as kBaseObjectVtable, kResourceTableClass, kTextLayoutBaseClass, kTextureResourceManagerClass
inline constexpr GuestAddress kAt8200D200 = 0x8200D200;  // value not known here; read as kDropGravity, kPortraitValue
inline constexpr GuestAddress kLargestDownStep = 0x8200D20C;   // value not known here
inline constexpr GuestAddress kOrbitTurnDotHigh = 0x8200D278;  // value not known here
inline constexpr GuestAddress kSmallestTurnStep = 0x8200D5F8;  // value not known here
inline constexpr GuestAddress kAt8200D614 =
    0x8200D614;  // value not known here; read as kAttractTimeEndFloat, kCaptionRight
inline constexpr GuestAddress kArrowX = 0x8200D6B0;                         // value not known here
inline constexpr GuestAddress kChainTable = 0x8200DB90;                     // value not known here
inline constexpr GuestAddress kStartMenuHookA = 0x8200DC90;                 // value not known here
inline constexpr GuestAddress kStartMenuHookOnline = 0x8200DCD0;            // value not known here
inline constexpr GuestAddress kStartMenuHookW = 0x8200DD10;                 // value not known here
inline constexpr GuestAddress kStartMenuHookEntry = 0x8200DD50;             // value not known here
inline constexpr GuestAddress kStartMenuEntryTable = 0x8200DD90;            // value not known here
inline constexpr GuestAddress kStartMenuBackgroundDescriptor = 0x8200DE70;  // value not known here
inline constexpr GuestAddress kAt8200DE84 = 0x8200DE84;  // value not known here; read as kTitlePrint, kWaitTextFormat
inline constexpr GuestAddress kAt8200DE8C = 0x8200DE8C;  // value not known here; read as kScaleFormat, kWaitStyleFormat
inline constexpr GuestAddress kLeaveTitlePath = 0x8200DE98;                   // value not known here
inline constexpr GuestAddress kJobNameE = 0x8200DEAC;                         // value not known here
inline constexpr GuestAddress kStartMenuScreenObjectDescriptor = 0x8200DEB8;  // value not known here
inline constexpr GuestAddress kStartMenuFooterY = 0x8200DEC0;                 // value not known here
inline constexpr GuestAddress kAt8200DEC8 =
    0x8200DEC8;  // value not known here; read as the move list's footer panel top, a menu layout's and the start menu's values
inline constexpr GuestAddress kAt8200DECC =
    0x8200DECC;  // value not known here; read as kAttractTimeCpuB, kEffectSizeCap, kIntroLength, kNameCentre, ...
inline constexpr GuestAddress kAt8200DED0 =
    0x8200DED0;  // value not known here; read as kAmbientPointY, kFitLarge, kPanelStep, kPreviewSize, ...
inline constexpr GuestAddress kAt8200DED4 =
    0x8200DED4;  // value not known here; read as kAngleRatioScale, kCamera11Back, kCameraChildWeight, kCameraTaskFadeIn, ...
inline constexpr GuestAddress kAt8200DED8 =
    0x8200DED8;  // value not known here; read as kSecondCounterInset, kSecondFloat
inline constexpr GuestAddress kStartMenuEntryMaxWidth = 0x8200DEDC;   // value not known here
inline constexpr GuestAddress kOnlineKind21Name = 0x8200DEF8;         // value not known here
inline constexpr GuestAddress kStartMenuDescriptor = 0x8200DF4C;      // value not known here
inline constexpr GuestAddress kSemanticName02 = 0x8200E0D4;           // value not known here
inline constexpr GuestAddress kLabelRightMarkerFormat = 0x8200E1E4;   // value not known here
inline constexpr GuestAddress kLabelLeftMarkerFormat = 0x8200E1E8;    // value not known here
inline constexpr GuestAddress kTitleFormat = 0x8200E1EC;              // value not known here
inline constexpr GuestAddress kSampleFormat = 0x8200E1F8;             // value not known here
inline constexpr GuestAddress kTitleScale = 0x8200E208;               // value not known here
inline constexpr GuestAddress kProbeFormat = 0x8200E218;              // value not known here
inline constexpr GuestAddress kCellStyle = 0x8200E22C;                // value not known here
inline constexpr GuestAddress kColumnStyle = 0x8200E23C;              // value not known here
inline constexpr GuestAddress kScreenElementZ = 0x8200E24C;           // value not known here
inline constexpr GuestAddress kRankLabelFormat = 0x8200E250;          // value not known here
inline constexpr GuestAddress kRankLabelPrefixFormat = 0x8200E260;    // value not known here
inline constexpr GuestAddress kRankLabelNumberFormat = 0x8200E268;    // value not known here
inline constexpr GuestAddress kLineFormat = 0x8200E270;               // value not known here
inline constexpr GuestAddress kDecimalCellFormat = 0x8200E278;        // value not known here
inline constexpr GuestAddress kDecimalCellExtentFormat = 0x8200E290;  // value not known here
inline constexpr GuestAddress kDecimalValueFormat = 0x8200E2A4;       // value not known here
inline constexpr GuestAddress kAt8200E2C0 =
    0x8200E2C0;  // value not known here; read as kDefaultNumberFormat, kNumberFormat
inline constexpr GuestAddress kNumberTrace = 0x8200E2C4;                         // value not known here
inline constexpr GuestAddress kScreenElementWidth = 0x8200E2EC;                  // value not known here
inline constexpr GuestAddress kScreenElementX = 0x8200E2F0;                      // value not known here
inline constexpr GuestAddress kTextPanelDescriptor = 0x8200E2F4;                 // value not known here
inline constexpr GuestAddress kStanceDownHit = 0x8200E314;                       // value not known here
inline constexpr GuestAddress kFixedElementScreenObjectDescriptor = 0x8200E318;  // value not known here
inline constexpr GuestAddress kAt8200E32C =
    0x8200E32C;  // value not known here; read as kNameBoxSecondLineText, kOpenDebugFormat
inline constexpr GuestAddress kSide1InnerX = 0x8200E38C;               // value not known here
inline constexpr GuestAddress kRecordVariantDescriptor0 = 0x8200E3A8;  // value not known here
inline constexpr GuestAddress kRecordVariantDescriptor1 = 0x8200E3C0;  // value not known here
inline constexpr GuestAddress kArrowTag3 = 0x8200E420;                 // value not known here
inline constexpr GuestAddress kRecordsArrow3X = 0x8200E428;            // value not known here
inline constexpr GuestAddress kArrowTag2 = 0x8200E42C;                 // value not known here
inline constexpr GuestAddress kRecordsArrow2X = 0x8200E434;            // value not known here
inline constexpr GuestAddress kArrowTag1 = 0x8200E438;                 // value not known here
inline constexpr GuestAddress kAt8200E440 = 0x8200E440;  // value not known here; read as kDownArrowY, kTitlePromptY
inline constexpr GuestAddress kArrowTag0 = 0x8200E444;   // value not known here
inline constexpr GuestAddress kRecordsBrowserDepth = 0x8200E44C;      // value not known here
inline constexpr GuestAddress kBoardSpawnName = 0x8200E450;           // value not known here
inline constexpr GuestAddress kConfirmDialogHeight = 0x8200E540;      // value not known here
inline constexpr GuestAddress kConfirmButton1Tag = 0x8200E544;        // value not known here
inline constexpr GuestAddress kConfirmButton1Y = 0x8200E54C;          // value not known here
inline constexpr GuestAddress kConfirmButton1X = 0x8200E550;          // value not known here
inline constexpr GuestAddress kConfirmButton0Tag = 0x8200E554;        // value not known here
inline constexpr GuestAddress kConfirmButton0Y = 0x8200E558;          // value not known here
inline constexpr GuestAddress kConfirmButton0X = 0x8200E55C;          // value not known here
inline constexpr GuestAddress kTextPanelTaskName = 0x8200E560;        // value not known here
inline constexpr GuestAddress kConfirmDialogDescriptor = 0x8200E568;  // value not known here
inline constexpr GuestAddress kAudioOptionsDescriptor = 0x8200E57C;   // value not known here
inline constexpr GuestAddress kPageViewerDescriptor = 0x8200E5A0;     // value not known here
inline constexpr GuestAddress kPageArrowRightX = 0x8200E5B4;          // value not known here
inline constexpr GuestAddress kPageViewerFirstPageName = 0x8200E5B8;  // value not known here
inline constexpr GuestAddress kPageViewerRestZ = 0x8200E5C0;          // value not known here
inline constexpr GuestAddress kPageViewerCountFormat = 0x8200E5C4;    // value not known here
inline constexpr GuestAddress kPageViewerCountX = 0x8200E5E0;         // value not known here
inline constexpr GuestAddress kPageViewerCountY = 0x8200E5E8;         // value not known here
inline constexpr GuestAddress kPageViewerPageName = 0x8200E5F0;       // value not known here
inline constexpr GuestAddress kAt8200E758 =
    0x8200E758;  // value not known here; read as kCellStyle, kScreenIconParameter
inline constexpr GuestAddress kCaptionWindowConstant = 0x8200E7CC;      // value not known here
inline constexpr GuestAddress kCaptionNameShadowFormat = 0x8200E7E4;    // value not known here
inline constexpr GuestAddress kCaptionNameFormat = 0x8200E7F4;          // value not known here
inline constexpr GuestAddress kCaptionTextFormat = 0x8200E804;          // value not known here
inline constexpr GuestAddress kRecordsShadowedTextFormat = 0x8200E814;  // value not known here
inline constexpr GuestAddress kCaptionStyleFormat = 0x8200E824;         // value not known here
inline constexpr GuestAddress kAt8200E82C =
    0x8200E82C;  // value not known here; read as the particle arrays' z bound, a records roll value
inline constexpr GuestAddress kCaptionCountsFormat = 0x8200E830;      // value not known here
inline constexpr GuestAddress kCaptionValueStyleFormat = 0x8200E84C;  // value not known here
inline constexpr GuestAddress kCaptionValuesLineFormat = 0x8200E87C;  // value not known here
inline constexpr GuestAddress kCaptionValuesFormat = 0x8200E894;      // value not known here
inline constexpr GuestAddress kHeaderSecondSlide = 0x8200E8AC;        // value not known here
inline constexpr GuestAddress kHeaderHelpFormat = 0x8200E8B0;         // value not known here
inline constexpr GuestAddress kHeaderPageFormat = 0x8200E8C0;         // value not known here
inline constexpr GuestAddress kScreenObjectDescriptor = 0x8200E8C8;   // value not known here
inline constexpr GuestAddress kAt8200E8FC = 0x8200E8FC;  // value not known here; read as kMarkerStep, kTwoListLinkPitch
inline constexpr GuestAddress kTimeRowDescriptor = 0x8200E914;            // value not known here
inline constexpr GuestAddress kNumberedTimeRowDescriptor = 0x8200E928;    // value not known here
inline constexpr GuestAddress kHeaderSecondPieceTag = 0x8200E978;         // value not known here
inline constexpr GuestAddress kHeaderSecondPieceX = 0x8200E97C;           // value not known here
inline constexpr GuestAddress kHeaderRightPieceTag = 0x8200E980;          // value not known here
inline constexpr GuestAddress kHeaderLeftPieceTag = 0x8200E984;           // value not known here
inline constexpr GuestAddress kHeaderTitlePieceTag = 0x8200E988;          // value not known here
inline constexpr GuestAddress kHeaderTitlePieceParameters = 0x8200E990;   // value not known here
inline constexpr GuestAddress kHeaderSidePieceParameters = 0x8200E9D0;    // value not known here
inline constexpr GuestAddress kHeaderSecondPieceParameters = 0x8200EA10;  // value not known here
inline constexpr GuestAddress kScreenHeaderDescriptor = 0x8200EA50;       // value not known here
inline constexpr GuestAddress kRecordsHeaderTaskName = 0x8200EA64;        // value not known here
inline constexpr GuestAddress kRecordsLayerGroup8Name = 0x8200EA6C;       // value not known here
inline constexpr GuestAddress kRecordsLayerGroup12Name = 0x8200EA78;      // value not known here
inline constexpr GuestAddress kRecordsLayerGroup15Name = 0x8200EA84;      // value not known here
inline constexpr GuestAddress kRecordsScreenDescriptor = 0x8200EA90;      // value not known here
inline constexpr GuestAddress kDripEmitterDescriptor = 0x8200EAE4;        // value not known here
inline constexpr GuestAddress kPointPairEmitterDescriptor = 0x8200EAF8;   // value not known here
inline constexpr GuestAddress kDripEmitterName = 0x8200EB0C;              // value not known here
inline constexpr GuestAddress kBoltDescriptor = 0x8200EB1C;               // value not known here
inline constexpr GuestAddress kStripManagerDescriptor = 0x8200EB30;       // value not known here
inline constexpr GuestAddress kQuadStripDescriptor = 0x8200EB44;          // value not known here
inline constexpr GuestAddress kFlakeDescriptor = 0x8200EB6C;              // value not known here
inline constexpr GuestAddress kGlowDescriptor = 0x8200EB80;               // value not known here
inline constexpr GuestAddress kStripHostDescriptor = 0x8200EB94;          // value not known here
inline constexpr GuestAddress kQuadStripName = 0x8200EBA8;                // value not known here
inline constexpr GuestAddress kStripManagerName = 0x8200EBB0;             // value not known here
inline constexpr GuestAddress kStripHostName = 0x8200EBBC;                // value not known here
inline constexpr GuestAddress kSurfaceZoneBand = 0x8200EBC4;              // value not known here
inline constexpr GuestAddress kSurfaceZoneBoxZ = 0x8200EBC8;              // value not known here
inline constexpr GuestAddress kSurfaceZoneZFloor = 0x8200EBCC;            // value not known here
inline constexpr GuestAddress kSprayEmitterDescriptor = 0x8200EBD0;       // value not known here
inline constexpr GuestAddress kParticlePoolDescriptor = 0x8200EBE4;       // value not known here
inline constexpr GuestAddress kHiddenSpriteDepth = 0x8200EBF8;            // value not known here
inline constexpr GuestAddress kScreenSpriteDescriptor = 0x8200EBFC;       // value not known here
inline constexpr GuestAddress kOrbitSpriteDescriptor = 0x8200EC14;        // value not known here
inline constexpr GuestAddress kOrbitTurnDotLow = 0x8200EC28;              // value not known here
inline constexpr GuestAddress kScreenSpriteName = 0x8200EC2C;             // value not known here
inline constexpr GuestAddress kOrbitSpriteName = 0x8200EC34;              // value not known here
inline constexpr GuestAddress kAnimPeriodConstant = 0x8200EC58;           // value not known here
inline constexpr GuestAddress kRingChainDescriptor = 0x8200EC5C;          // value not known here
inline constexpr GuestAddress kRingChainName = 0x8200EC70;                // value not known here
inline constexpr GuestAddress kSpinSpriteDescriptor = 0x8200EC78;         // value not known here
inline constexpr GuestAddress kFallingDropName = 0x8200ECB0;              // value not known here
inline constexpr GuestAddress kBoltName = 0x8200ECB8;                     // value not known here
inline constexpr GuestAddress kFlashSparkDescriptor = 0x8200ECD0;         // value not known here
inline constexpr GuestAddress kFlashGlowDescriptor = 0x8200ECD4;          // value not known here
inline constexpr GuestAddress kFlashGlowDrop = 0x8200ECDC;                // value not known here
inline constexpr GuestAddress kParticleArrayGravity = 0x8200ECE0;         // value not known here
inline constexpr GuestAddress kParticleArrayDescriptor = 0x8200ECE4;      // value not known here
inline constexpr GuestAddress kTimerShift3 = 0x8200ECF8;                  // value not known here
inline constexpr GuestAddress kParticleArrayBandZ = 0x8200ECFC;           // value not known here
inline constexpr GuestAddress kParticleArrayXBound = 0x8200ED00;          // value not known here
inline constexpr GuestAddress kSprayEmitterName = 0x8200ED04;             // value not known here
inline constexpr GuestAddress kParticleMasterDescriptor = 0x8200ED18;     // value not known here
inline constexpr GuestAddress kParticlePoolName = 0x8200ED2C;             // value not known here
inline constexpr GuestAddress kParticleMasterName = 0x8200ED34;           // value not known here
inline constexpr GuestAddress kSwarmCornerPoints = 0x8200ED50;            // value not known here
inline constexpr GuestAddress kAt8200ED90 =
    0x8200ED90;  // value not known here; read as kHeightDrop, kShadowBoxMinY, kSpotlightShiftU3, kSwarmLeftX
inline constexpr GuestAddress kSwarmNearZ = 0x8200ED94;            // value not known here
inline constexpr GuestAddress kCameraZoneSq = 0x8200ED9C;          // value not known here
inline constexpr GuestAddress kFightFrameDescriptor = 0x8200EDA0;  // value not known here
inline constexpr GuestAddress kBoxScaleY = 0x8200EDB4;             // value not known here
inline constexpr GuestAddress kEndWallLimit = 0x8200EDC4;          // value not known here
inline constexpr GuestAddress kCloudDescriptor = 0x8200EDC8;       // value not known here
inline constexpr GuestAddress kDriftSpread = 0x8200EDDC;           // value not known here
inline constexpr GuestAddress kDriftHeight = 0x8200EDE0;           // value not known here
inline constexpr GuestAddress kAnchorRadius = 0x8200EDE4;          // value not known here
inline constexpr GuestAddress kAt8200EDE8 =
    0x8200EDE8;  // value not known here; read as kShadowDepthNear, kThinningFactor
inline constexpr GuestAddress kFarFromCentre = 0x8200EDEC;  // value not known here
inline constexpr GuestAddress kAt8200EDF0 = 0x8200EDF0;  // value not known here; read as kAlphaDecay, kSwarmFadeDecay
inline constexpr GuestAddress kHighHeight = 0x8200EDF4;  // value not known here
inline constexpr GuestAddress kAnchorBarThreshold = 0x8200EE0C;      // value not known here
inline constexpr GuestAddress kAnchorRestThreshold = 0x8200EE10;     // value not known here
inline constexpr GuestAddress kHostBoxScaleZ = 0x8200EE38;           // value not known here
inline constexpr GuestAddress kShowerDescriptor = 0x8200EE4C;        // value not known here
inline constexpr GuestAddress kTrioConstantC = 0x8200EE60;           // value not known here
inline constexpr GuestAddress kShowerRadius = 0x8200EE64;            // value not known here
inline constexpr GuestAddress kShowerThinning = 0x8200EE68;          // value not known here
inline constexpr GuestAddress kRandomUnitScale = 0x8200EEB8;         // value not known here
inline constexpr GuestAddress kNetRandomSourceClass = 0x8200EEC0;    // value not known here
inline constexpr GuestAddress kNetMatchBaseClass = 0x8200EEE8;       // value not known here
inline constexpr GuestAddress kNetPadClass = 0x8200EF10;             // value not known here
inline constexpr GuestAddress kHelloInterval = 0x8200EF2C;           // value not known here
inline constexpr GuestAddress kKeepAliveInterval = 0x8200EF30;       // value not known here
inline constexpr GuestAddress kLossTimeout = 0x8200EF38;             // value not known here
inline constexpr GuestAddress kPacketHandlerTable = 0x8200EF3C;      // value not known here
inline constexpr GuestAddress kReceiveQueueClass = 0x8200EF64;       // value not known here
inline constexpr GuestAddress kDefaultPeerAddressWord = 0x8200EF7C;  // value not known here
inline constexpr GuestAddress kOnlineStateTable = 0x8200EFEC;        // value not known here
inline constexpr GuestAddress kGameDataListenerClass = 0x8200F084;   // value not known here
inline constexpr GuestAddress kGameDataEndpointClass = 0x8200F0B4;   // value not known here
inline constexpr GuestAddress kOnlineNetMatchClass = 0x8200F0BC;     // value not known here
inline constexpr GuestAddress kLeaderboardViewTable = 0x8200F134;    // value not known here
inline constexpr GuestAddress kVoiceStateTable = 0x8200F15C;         // value not known here
inline constexpr GuestAddress kControllerNoticeDepth = 0x82010820;   // value not known here
inline constexpr GuestAddress kAt82010824 =
    0x82010824;  // value not known here; read as kAttractTimeFirstFighter, kPeerDisplayY, kThirdY, kTitlePromptYMode7
inline constexpr GuestAddress kLowCountNoticeText = 0x82010AFC;            // value not known here
inline constexpr GuestAddress kTightSpacing = 0x82010B10;                  // value not known here
inline constexpr GuestAddress kPromptFormat = 0x82010B18;                  // value not known here
inline constexpr GuestAddress kCentredSingleByteFormat = 0x82010B24;       // value not known here
inline constexpr GuestAddress kDefaultScale = 0x82010B2C;                  // value not known here
inline constexpr GuestAddress kMovieFinisherDescriptor = 0x82010B50;       // value not known here
inline constexpr GuestAddress kMovieFinisherSpawnName = 0x82010B64;        // value not known here
inline constexpr GuestAddress kMovieName2 = 0x82010B70;                    // value not known here
inline constexpr GuestAddress kMovieName1 = 0x82010B84;                    // value not known here
inline constexpr GuestAddress kMovieName0 = 0x82010B9C;                    // value not known here
inline constexpr GuestAddress kMovieTaskDescriptor = 0x82010BB4;           // value not known here
inline constexpr GuestAddress kMovieTaskSpawnName = 0x82010BC8;            // value not known here
inline constexpr GuestAddress kOutcomeWaitDescriptor = 0x82010C1C;         // value not known here
inline constexpr GuestAddress kPromptLayout1Format = 0x82010C30;           // value not known here
inline constexpr GuestAddress kPromptLayout1Extent = 0x82010C44;           // value not known here
inline constexpr GuestAddress kPromptLayout3Format = 0x82010C54;           // value not known here
inline constexpr GuestAddress kPromptLayout3Extent = 0x82010C70;           // value not known here
inline constexpr GuestAddress kPromptLayout4Format = 0x82010C84;           // value not known here
inline constexpr GuestAddress kPromptLayout4Extent = 0x82010CA4;           // value not known here
inline constexpr GuestAddress kPromptLayout5Format = 0x82010CC0;           // value not known here
inline constexpr GuestAddress kPromptRowY = 0x82010CD8;                    // value not known here
inline constexpr GuestAddress kPromptLayout5Extent = 0x82010CE0;           // value not known here
inline constexpr GuestAddress kOnlineKind18Table = 0x82010CF0;             // value not known here
inline constexpr GuestAddress kOnlineKind19Table = 0x82010D10;             // value not known here
inline constexpr GuestAddress kOnlineKind20Table = 0x82010D30;             // value not known here
inline constexpr GuestAddress kOperationListenerVtable = 0x82010D50;       // value not known here
inline constexpr GuestAddress kOnlineKind22Table = 0x82010D80;             // value not known here
inline constexpr GuestAddress kOnlineKind23Table = 0x82010DA0;             // value not known here
inline constexpr GuestAddress kOnlineKind17Table = 0x82010DC0;             // value not known here
inline constexpr GuestAddress kOnlineKind17Name = 0x82010DE0;              // value not known here
inline constexpr GuestAddress kOnlineKind18Name = 0x82010DE8;              // value not known here
inline constexpr GuestAddress kOnlineKind19Name = 0x82010DF0;              // value not known here
inline constexpr GuestAddress kOnlineKind20Name = 0x82010DF8;              // value not known here
inline constexpr GuestAddress kOnlineKind22Name = 0x82010E00;              // value not known here
inline constexpr GuestAddress kMessageDialogDescriptor = 0x82010E34;       // value not known here
inline constexpr GuestAddress kDialogPromptMeasureFormat = 0x82010E48;     // value not known here
inline constexpr GuestAddress kDialogMessageFormat = 0x82010E58;           // value not known here
inline constexpr GuestAddress kDialogPromptFormat = 0x82010E68;            // value not known here
inline constexpr GuestAddress kOperationBaseVtable = 0x82010E8C;           // value not known here
inline constexpr GuestAddress kLeaderboardBrowserListener = 0x82010EBC;    // value not known here
inline constexpr GuestAddress kLeaderboardBrowserDescriptor = 0x82010EEC;  // value not known here
inline constexpr GuestAddress kTableWidth = 0x82010F2C;                    // value not known here
inline constexpr GuestAddress kTitleY_10F3C = 0x82010F3C;                  // value not known here
inline constexpr GuestAddress kHomeY = 0x82010F40;                         // value not known here
inline constexpr GuestAddress kAt82010F54 =
    0x82010F54;  // value not known here; read as kPipGaugeDescriptor, kSpriteGroupDescriptor
inline constexpr GuestAddress kCardLabelFormat = 0x82010F78;  // value not known here
inline constexpr GuestAddress kAt82010F84 =
    0x82010F84;  // value not known here; read as kCardHeadingFormat, kHeadingFormat
inline constexpr GuestAddress kAt82010F98 =
    0x82010F98;  // value not known here; read as kCardTextDoubleA, kHeadingDoubleA, kLabelScaleA
inline constexpr GuestAddress kAt82010FA0 =
    0x82010FA0;  // value not known here; read as kCardTextDoubleB, kHeadingDoubleB, kLabelScaleB, kNameBoxScale, ...
inline constexpr GuestAddress kCardWidth = 0x82010FA8;    // value not known here
inline constexpr GuestAddress kLabelFormat = 0x82010FAC;  // value not known here
inline constexpr GuestAddress kAt82010FBC =
    0x82010FBC;  // value not known here; read as kHeadingBoxFormat, kLabelMeasure
inline constexpr GuestAddress kAt82010FC8 =
    0x82010FC8;  // value not known here; read as kBannerHeaderValue, kHeadingDoubleC, kNoticeHeaderValue, kRewardFormatValue
inline constexpr GuestAddress kRatingDrop = 0x82010FD0;                 // value not known here
inline constexpr GuestAddress kNumberFormat = 0x82010FD4;               // value not known here
inline constexpr GuestAddress kPlayerStatsCardDescriptor = 0x82010FD8;  // value not known here
inline constexpr GuestAddress kResultTextScale = 0x82010FEC;            // value not known here
inline constexpr GuestAddress kLossFormat = 0x82010FF0;                 // value not known here
inline constexpr GuestAddress kGainFormat = 0x82010FF8;                 // value not known here
inline constexpr GuestAddress kLabelAString = 0x82011000;               // value not known here
inline constexpr GuestAddress kLabelBString = 0x82011004;               // value not known here
inline constexpr GuestAddress kResultCardDescriptor = 0x8201100C;       // value not known here
inline constexpr GuestAddress kNamePlateDescriptor = 0x82011028;        // value not known here
inline constexpr GuestAddress kLeaderboardLoadingFormat1 = 0x82011074;  // value not known here
inline constexpr GuestAddress kLeaderboardLoadingFormat2 = 0x8201107C;  // value not known here
inline constexpr GuestAddress kLeaderboardLoadingFormat0 = 0x82011084;  // value not known here
inline constexpr GuestAddress kLoadingPrint = 0x8201108C;               // value not known here
inline constexpr GuestAddress kFilterTitleX = 0x82011098;               // value not known here
inline constexpr GuestAddress kBoardTitleX = 0x8201109C;                // value not known here
inline constexpr GuestAddress kTableBottom = 0x820110A8;                // value not known here
inline constexpr GuestAddress kAt820110AC =
    0x820110AC;  // value not known here; read as kNameEntryModeLineFormat, kPairFormat
inline constexpr GuestAddress kLeaderboardListenerTable = 0x820110B4;      // value not known here
inline constexpr GuestAddress kLeaderboardScreenDescriptor = 0x820110E4;   // value not known here
inline constexpr GuestAddress kDerivedLeaderboardDescriptor = 0x820110FC;  // value not known here
inline constexpr GuestAddress kUpArrowY = 0x82011124;                      // value not known here
inline constexpr GuestAddress kSearchResultListDescriptor = 0x82011128;    // value not known here
inline constexpr GuestAddress kSearchResultRowDescriptor = 0x8201115C;     // value not known here
inline constexpr GuestAddress kAt82011170 = 0x82011170;  // value not known here; read as kNameInset, kTwoListLinkLeftX
inline constexpr GuestAddress kLabelPrint = 0x82011174;  // value not known here
inline constexpr GuestAddress kPanelWidth_1119C = 0x8201119C;            // value not known here
inline constexpr GuestAddress kPanelHeight_111A0 = 0x820111A0;           // value not known here
inline constexpr GuestAddress kWaitPanelDescriptor = 0x820111A4;         // value not known here
inline constexpr GuestAddress kPanelY = 0x820111B8;                      // value not known here
inline constexpr GuestAddress kWaitCaptionDescriptor = 0x820111BC;       // value not known here
inline constexpr GuestAddress kCaptionFormat_111D0 = 0x820111D0;         // value not known here
inline constexpr GuestAddress kWaitSuffixFormat1 = 0x820111E0;           // value not known here
inline constexpr GuestAddress kWaitSuffixFormat2 = 0x820111E8;           // value not known here
inline constexpr GuestAddress kWaitSuffixFormat0 = 0x820111F0;           // value not known here
inline constexpr GuestAddress kPromptPanelDescriptor = 0x820111F8;       // value not known here
inline constexpr GuestAddress kSecondLineFormat = 0x8201120C;            // value not known here
inline constexpr GuestAddress kPromptFormat_11218 = 0x82011218;          // value not known here
inline constexpr GuestAddress kTwoStateIconDescriptor = 0x82011238;      // value not known here
inline constexpr GuestAddress kPadConfigDescriptor = 0x820117F8;         // value not known here
inline constexpr GuestAddress kOptionPageBackgroundZ = 0x82011830;       // value not known here
inline constexpr GuestAddress kOptionPageBackgroundHeight = 0x82011834;  // value not known here
inline constexpr GuestAddress kOptionPageDescriptor = 0x82011838;        // value not known here
inline constexpr GuestAddress kSingleOptionDescriptor = 0x82011860;      // value not known here
inline constexpr GuestAddress kSeparationKind0 = 0x82011900;             // value not known here
inline constexpr GuestAddress kShortestSpinAxis = 0x82011CA8;            // value not known here
inline constexpr GuestAddress kAt82011D20 =
    0x82011D20;  // value not known here; read as kJobNoticeFirstDouble, kSavingNoticeValues
inline constexpr GuestAddress kJobNoticeSecondDouble = 0x82011D28;  // value not known here
inline constexpr GuestAddress kStorageJobDescriptor = 0x82011D30;   // value not known here
inline constexpr GuestAddress kTitleStorageItemName = 0x82011D54;   // value not known here
inline constexpr GuestAddress kDefaultFileName = 0x82011D78;        // value not known here
inline constexpr GuestAddress kDefaultDisplayName = 0x82011DA8;     // value not known here
inline constexpr GuestAddress kSaveFilePath = 0x82011EA8;           // value not known here
inline constexpr GuestAddress kSigninJobDescriptor = 0x82011F00;    // value not known here
inline constexpr GuestAddress kRatingCheckDescriptor = 0x82011F14;  // value not known here
inline constexpr GuestAddress kAt82011F38 =
    0x82011F38;  // value not known here; read as kCountSubCaptionFormat, kResultTitleFormat
inline constexpr GuestAddress kResultTitleRow = 0x82011F44;          // value not known here
inline constexpr GuestAddress kResultBandTop = 0x82011F48;           // value not known here
inline constexpr GuestAddress kResultBandHeight = 0x82011F4C;        // value not known here
inline constexpr GuestAddress kLocalNamePrintFormat = 0x82011F50;    // value not known here
inline constexpr GuestAddress kLocalNameMeasureFormat = 0x82011F5C;  // value not known here
inline constexpr GuestAddress kNamePrintFormat = 0x82011F64;         // value not known here
inline constexpr GuestAddress kNameBoxCentreD = 0x82011F78;          // value not known here
inline constexpr GuestAddress kAt82011F7C =
    0x82011F7C;  // value not known here; read as kCountBackingHeight, kNameBoxHeight
inline constexpr GuestAddress kNameBoxWidth = 0x82011F80;                 // value not known here
inline constexpr GuestAddress kResultCaptionFormat = 0x82011F84;          // value not known here
inline constexpr GuestAddress kResultCaptionRow = 0x82011F94;             // value not known here
inline constexpr GuestAddress kAchievementCondition27Class = 0x82011FB0;  // value not known here
inline constexpr GuestAddress kAchievementCondition28Class = 0x82011FB8;  // value not known here
inline constexpr GuestAddress kAchievementCondition29Class = 0x82011FC0;  // value not known here
inline constexpr GuestAddress kOnlineResultListenerVtable = 0x82011FC8;   // value not known here
inline constexpr GuestAddress kOnlineResultDescriptor = 0x82011FF8;       // value not known here
inline constexpr GuestAddress kAchievementCondition7Class = 0x8201202C;   // value not known here
inline constexpr GuestAddress kCountPlayerIconY = 0x82012034;             // value not known here
inline constexpr GuestAddress kCountPlayerIconX = 0x82012038;             // value not known here
inline constexpr GuestAddress kAt8201203C =
    0x8201203C;  // value not known here; read as kCountIconDepth, kItemIconDepth
inline constexpr GuestAddress kCountRowStep = 0x82012040;     // value not known here
inline constexpr GuestAddress kCountRowRewind = 0x82012044;   // value not known here
inline constexpr GuestAddress kCountFirstIconY = 0x82012048;  // value not known here
inline constexpr GuestAddress kAt8201204C =
    0x8201204C;  // value not known here; read as kCountFirstIconX, kCountTextBaseX
inline constexpr GuestAddress kCountCellFormat = 0x82012050;  // value not known here
inline constexpr GuestAddress kCountTextBaseY = 0x8201205C;   // value not known here
inline constexpr GuestAddress kAt82012060 =
    0x82012060;  // value not known here; read as kCountCellBaseX, kTwoListHeadingAX
inline constexpr GuestAddress kCountCellBaseY = 0x82012064;        // value not known here
inline constexpr GuestAddress kCountRatioFormat = 0x82012068;      // value not known here
inline constexpr GuestAddress kCountRatioY = 0x82012088;           // value not known here
inline constexpr GuestAddress kCountBackingOffsetY = 0x82012090;   // value not known here
inline constexpr GuestAddress kCountBackingBaseY = 0x82012098;     // value not known here
inline constexpr GuestAddress kCountTotalY = 0x820120A0;           // value not known here
inline constexpr GuestAddress kCountTotalLineFormat = 0x820120A4;  // value not known here
inline constexpr GuestAddress kCountTotalTextFormat = 0x820120A8;  // value not known here
inline constexpr GuestAddress kAt820120BC =
    0x820120BC;  // value not known here; read as kCountNameBoxX, kTwoListNameBoxBX, kVersusNameBoxBX
inline constexpr GuestAddress kCountSubCaptionY = 0x820120C0;        // value not known here
inline constexpr GuestAddress kItemIconStepX = 0x820120F4;           // value not known here
inline constexpr GuestAddress kItemIconFirstX = 0x820120F8;          // value not known here
inline constexpr GuestAddress kTwoListLinkRightX = 0x82012150;       // value not known here
inline constexpr GuestAddress kTwoListNameBoxY = 0x8201215C;         // value not known here
inline constexpr GuestAddress kTwoListLinkTop = 0x82012160;          // value not known here
inline constexpr GuestAddress kTwoListIconAX = 0x82012164;           // value not known here
inline constexpr GuestAddress kTwoListIconY = 0x82012168;            // value not known here
inline constexpr GuestAddress kTwoListDownArrowFormat = 0x8201216C;  // value not known here
inline constexpr GuestAddress kTwoListDownArrowY = 0x82012178;       // value not known here
inline constexpr GuestAddress kTwoListUpArrowFormat = 0x8201217C;    // value not known here
inline constexpr GuestAddress kTwoListUpArrowY = 0x82012188;         // value not known here
inline constexpr GuestAddress kTwoListSharedFormat = 0x8201218C;     // value not known here
inline constexpr GuestAddress kTwoListSharedValueY = 0x8201219C;     // value not known here
inline constexpr GuestAddress kTwoListSharedHeadingY = 0x820121A0;   // value not known here
inline constexpr GuestAddress kTwoListTallyFormat = 0x820121A4;      // value not known here
inline constexpr GuestAddress kTwoListSummaryTallyY = 0x820121B0;    // value not known here
inline constexpr GuestAddress kSummaryHeadingFormat = 0x820121B4;    // value not known here
inline constexpr GuestAddress kTwoListSummaryHeadingY = 0x820121C0;  // value not known here
inline constexpr GuestAddress kTwoListBandHeight = 0x820121C4;       // value not known here
inline constexpr GuestAddress kTwoListRevealFormat = 0x820121C8;     // value not known here
inline constexpr GuestAddress kTwoListHeadingBX = 0x820121D4;        // value not known here
inline constexpr GuestAddress kTwoListHeadingFormat = 0x820121D8;    // value not known here
inline constexpr GuestAddress kTwoListHeadingY = 0x820121E8;         // value not known here
inline constexpr GuestAddress kVersusSharedFormat = 0x820122D0;      // value not known here
inline constexpr GuestAddress kVersusSharedHeadingY = 0x820122E0;    // value not known here
inline constexpr GuestAddress kVersusCountBX = 0x820122E4;           // value not known here
inline constexpr GuestAddress kVersusCountFormat = 0x820122E8;       // value not known here
inline constexpr GuestAddress kVersusCountValueY = 0x820122F8;       // value not known here
inline constexpr GuestAddress kVersusCountAX = 0x820122FC;           // value not known here
inline constexpr GuestAddress kVersusCountHeadingY = 0x82012300;     // value not known here
inline constexpr GuestAddress kVersusNameBoxY = 0x82012304;          // value not known here
inline constexpr GuestAddress kVersusPolygonOffsetY = 0x82012308;    // value not known here
inline constexpr GuestAddress kVersusPolygonBaseY = 0x8201230C;      // value not known here
inline constexpr GuestAddress kVersusHeadingY = 0x82012310;          // value not known here
inline constexpr GuestAddress kVersusBandY = 0x82012314;             // value not known here
inline constexpr GuestAddress kVersusBandHeight = 0x82012318;        // value not known here
inline constexpr GuestAddress kDefaultArenaName = 0x8201232C;        // value not known here
inline constexpr GuestAddress kArenaName12 = 0x82012334;             // value not known here
inline constexpr GuestAddress kArenaName13 = 0x82012340;             // value not known here
inline constexpr GuestAddress kAt82012348 =
    0x82012348;  // value not known here; read as the common fighter files' last name format, a memory mode's value
inline constexpr GuestAddress kArenaName5 = 0x82012358;                   // value not known here
inline constexpr GuestAddress kArenaName10Mode1 = 0x82012364;             // value not known here
inline constexpr GuestAddress kArenaName0Mode1 = 0x82012370;              // value not known here
inline constexpr GuestAddress kArenaName0Mode2 = 0x8201237C;              // value not known here
inline constexpr GuestAddress kArenaName14 = 0x8201238C;                  // value not known here
inline constexpr GuestAddress kArenaName10 = 0x82012398;                  // value not known here
inline constexpr GuestAddress kArenaName7 = 0x820123A4;                   // value not known here
inline constexpr GuestAddress kArenaName8 = 0x820123AC;                   // value not known here
inline constexpr GuestAddress kArenaName3 = 0x820123B4;                   // value not known here
inline constexpr GuestAddress kArenaName1 = 0x820123BC;                   // value not known here
inline constexpr GuestAddress kArenaName0Mode5 = 0x820123C4;              // value not known here
inline constexpr GuestAddress kArenaName0Mode6 = 0x820123D4;              // value not known here
inline constexpr GuestAddress kAchievementConditionVtableA = 0x8201264C;  // value not known here
inline constexpr GuestAddress kAchievementConditionVtableB = 0x82012654;  // value not known here
inline constexpr GuestAddress kAchievementConditionVtableC = 0x8201265C;  // value not known here
inline constexpr GuestAddress kAchievementConditionVtableD = 0x82012664;  // value not known here
inline constexpr GuestAddress kAchievementConditionVtableE = 0x8201266C;  // value not known here
inline constexpr GuestAddress kSceneSyncListenerTable = 0x82012674;       // value not known here
inline constexpr GuestAddress kAt820126A4 =
    0x820126A4;  // value not known here; read as kEffectScaleFactor, kGaugeScale, kHealthOptionFactor
inline constexpr GuestAddress kAt820126A8 = 0x820126A8;  // value not known here; read as kSide1Facing, kTurnLowerLimit
inline constexpr GuestAddress kFadeStartDistance = 0x820126AC;            // value not known here
inline constexpr GuestAddress kStartDistance = 0x820126B0;                // value not known here
inline constexpr GuestAddress kTallStartHeight = 0x820126B4;              // value not known here
inline constexpr GuestAddress kRewardFormat = 0x820126B8;                 // value not known here
inline constexpr GuestAddress kStartFloat1 = 0x820126C4;                  // value not known here
inline constexpr GuestAddress kAttractSeparation = 0x820126C8;            // value not known here
inline constexpr GuestAddress kCharacterFiveSeparation = 0x820126CC;      // value not known here
inline constexpr GuestAddress kPromptFormat_126D0 = 0x820126D0;           // value not known here
inline constexpr GuestAddress kPromptYInState4 = 0x820126DC;              // value not known here
inline constexpr GuestAddress kPartStyleDecodeScale = 0x820126E0;         // value not known here
inline constexpr GuestAddress kBannerYAlt = 0x820126E4;                   // value not known here
inline constexpr GuestAddress kFinaleEffectMark = 0x820126E8;             // value not known here
inline constexpr GuestAddress kCaptionY = 0x82012700;                     // value not known here
inline constexpr GuestAddress kFocusSpan = 0x82012708;                    // value not known here
inline constexpr GuestAddress kCountdownValueFormat = 0x8201270C;         // value not known here
inline constexpr GuestAddress kCountdownLabelFormat = 0x82012718;         // value not known here
inline constexpr GuestAddress kTimeAttackSpotlightName = 0x82012734;      // value not known here
inline constexpr GuestAddress kTeamSpotlightName = 0x82012740;            // value not known here
inline constexpr GuestAddress kTeamVersusSpotlightName = 0x8201274C;      // value not known here
inline constexpr GuestAddress kSurvivalSpotlightName = 0x82012758;        // value not known here
inline constexpr GuestAddress kSpotlightShiftW11 = 0x82012764;            // value not known here
inline constexpr GuestAddress kSpotlightShiftW23 = 0x82012768;            // value not known here
inline constexpr GuestAddress kWrapUpScreenName = 0x8201276C;             // value not known here
inline constexpr GuestAddress kRoundResultHealthThreshold = 0x8201277C;   // value not known here
inline constexpr GuestAddress kModeSevenProgressData = 0x8201278C;        // value not known here
inline constexpr GuestAddress kHudTag = 0x820127A4;                       // value not known here
inline constexpr GuestAddress kSweepFocusLimit = 0x820127AC;              // value not known here
inline constexpr GuestAddress kSweepFocusTarget = 0x820127B0;             // value not known here
inline constexpr GuestAddress kSweepSideZero = 0x820127B4;                // value not known here
inline constexpr GuestAddress kSweepStepLimit = 0x820127B8;               // value not known here
inline constexpr GuestAddress kSweepTarget = 0x820127BC;                  // value not known here
inline constexpr GuestAddress kSweepFocusX = 0x820127C0;                  // value not known here
inline constexpr GuestAddress kCaptionBFormat = 0x820127C8;               // value not known here
inline constexpr GuestAddress kCaptionAFormat = 0x820127D8;               // value not known here
inline constexpr GuestAddress kCaptionBY = 0x820127E8;                    // value not known here
inline constexpr GuestAddress kCaptionAExtentFormat = 0x820127F0;         // value not known here
inline constexpr GuestAddress kEntranceLength = 0x820127FC;               // value not known here
inline constexpr GuestAddress kAttractTimeLimit = 0x82012800;             // value not known here
inline constexpr GuestAddress kAttractTimeStage5 = 0x82012804;            // value not known here
inline constexpr GuestAddress kAttractTimeJump = 0x82012808;              // value not known here
inline constexpr GuestAddress kUpReference = 0x82012E78;                  // value not known here
inline constexpr GuestAddress kAchievementCondition3Class = 0x82012F68;   // value not known here
inline constexpr GuestAddress kAchievementCondition4Class = 0x82012F70;   // value not known here
inline constexpr GuestAddress kAchievementCondition6Class = 0x82012F78;   // value not known here
inline constexpr GuestAddress kAchievementCondition11Class = 0x82012F80;  // value not known here
inline constexpr GuestAddress kAchievementCondition13Class = 0x82012F88;  // value not known here
inline constexpr GuestAddress kAchievementCondition15Class = 0x82012F90;  // value not known here
inline constexpr GuestAddress kGatedFallLimit = 0x82012F98;               // value not known here
inline constexpr GuestAddress kRecoilAngleOdd = 0x82012F9C;               // value not known here
inline constexpr GuestAddress kPulseAmplitude = 0x82012FA0;               // value not known here
inline constexpr GuestAddress kAt82012FA4 = 0x82012FA4;  // value not known here; read as kSectorScale, kSpriteAreaKnee
inline constexpr GuestAddress kByte2Multiplier = 0x82012FA8;       // value not known here
inline constexpr GuestAddress kFadeFactor = 0x82012FAC;            // value not known here
inline constexpr GuestAddress kFrictionB = 0x82012FB0;             // value not known here
inline constexpr GuestAddress kDataNameFormat = 0x82012FC4;        // value not known here
inline constexpr GuestAddress kSecondDataNameFormat = 0x82012FE0;  // value not known here
inline constexpr GuestAddress kSpinDecay = 0x82013008;             // value not known here
inline constexpr GuestAddress kDistanceCurveScale = 0x8201300C;    // value not known here
inline constexpr GuestAddress kStanceCrouch = 0x82013010;          // value not known here
inline constexpr GuestAddress kStageScale = 0x82013014;            // value not known here
inline constexpr GuestAddress kGapScale = 0x82013018;              // value not known here
inline constexpr GuestAddress kAt8201301C =
    0x8201301C;  // value not known here; read as kLifeGapScale, kScalerBaseByWidth
inline constexpr GuestAddress kRumbleSlopeD = 0x82013020;                // value not known here
inline constexpr GuestAddress kDrawTaskName = 0x82013044;                // value not known here
inline constexpr GuestAddress kRunOutLife = 0x82013064;                  // value not known here
inline constexpr GuestAddress kChainClockScale = 0x82013078;             // value not known here
inline constexpr GuestAddress kDeflectSlope = 0x8201307C;                // value not known here
inline constexpr GuestAddress kHeldVelocityFactor = 0x82013080;          // value not known here
inline constexpr GuestAddress kPostTaskName = 0x82013084;                // value not known here
inline constexpr GuestAddress kSingleFighterTaskName = 0x8201308C;       // value not known here
inline constexpr GuestAddress kPairTaskName = 0x82013098;                // value not known here
inline constexpr GuestAddress kCommonLoad2NameFormat = 0x820130A4;       // value not known here
inline constexpr GuestAddress kCommonLoad1NameFormat = 0x820130B4;       // value not known here
inline constexpr GuestAddress kLayerMotionFileNameFormat = 0x820130C0;   // value not known here
inline constexpr GuestAddress kFinishingLaunchH = 0x8201314C;            // value not known here
inline constexpr GuestAddress kCode14DamageRate = 0x82013150;            // value not known here
inline constexpr GuestAddress kEventTaskNameFormat = 0x82013238;         // value not known here
inline constexpr GuestAddress kUpdateTaskNameFormat = 0x82013240;        // value not known here
inline constexpr GuestAddress kPlayerNameFormat = 0x82013248;            // value not known here
inline constexpr GuestAddress kModeTaskName = 0x820132D4;                // value not known here
inline constexpr GuestAddress kJobNameA = 0x820132D8;                    // value not known here
inline constexpr GuestAddress kJobNameB = 0x820132E8;                    // value not known here
inline constexpr GuestAddress kJobNameC = 0x820132F8;                    // value not known here
inline constexpr GuestAddress kJobNameD = 0x82013308;                    // value not known here
inline constexpr GuestAddress kJobNameF = 0x82013314;                    // value not known here
inline constexpr GuestAddress kAttractChance = 0x82013320;               // value not known here
inline constexpr GuestAddress kShowcaseCaptionY = 0x82013380;            // value not known here
inline constexpr GuestAddress kElementNameA0 = 0x82013384;               // value not known here
inline constexpr GuestAddress kElementNameA1 = 0x8201338C;               // value not known here
inline constexpr GuestAddress kElementNameB = 0x82013394;                // value not known here
inline constexpr GuestAddress kElementNameCD = 0x8201339C;               // value not known here
inline constexpr GuestAddress kElementNameE = 0x820133A4;                // value not known here
inline constexpr GuestAddress kPictureSectionName = 0x820133AC;          // value not known here
inline constexpr GuestAddress kPromptFormat_133BC = 0x820133BC;          // value not known here
inline constexpr GuestAddress kTitlePromptYMode5 = 0x820133C4;           // value not known here
inline constexpr GuestAddress kCountdownFormat = 0x820133C8;             // value not known here
inline constexpr GuestAddress kCountdownY = 0x820133E8;                  // value not known here
inline constexpr GuestAddress kClockLineFormat = 0x820133F0;             // value not known here
inline constexpr GuestAddress kCountLineFormat = 0x82013400;             // value not known here
inline constexpr GuestAddress kFixedCaption = 0x82013410;                // value not known here
inline constexpr GuestAddress kHeaderFormat = 0x8201341C;                // value not known here
inline constexpr GuestAddress kFighterElementVtable = 0x82013434;        // value not known here
inline constexpr GuestAddress kLabelFreeSlotFormat = 0x82013438;         // value not known here
inline constexpr GuestAddress kControllerNoticeStyleScale = 0x82013440;  // value not known here
inline constexpr GuestAddress kLabelHeader = 0x82013448;                 // value not known here
inline constexpr GuestAddress kManagerTaskName = 0x82013454;             // value not known here
inline constexpr GuestAddress kAt8201346C =
    0x8201346C;  // value not known here; read as kFinaleAchievementClass, kModeConditionVtable
inline constexpr GuestAddress kAt82013474 =
    0x82013474;  // value not known here; read as kHistoryBaseY, kPromptY, kRowBaseY
inline constexpr GuestAddress kNoticeBandX3 = 0x82013478;                 // value not known here
inline constexpr GuestAddress kNoticeBandX2 = 0x8201347C;                 // value not known here
inline constexpr GuestAddress kNoticeHeaderFormat = 0x82013480;           // value not known here
inline constexpr GuestAddress kNoticeBaseY = 0x82013488;                  // value not known here
inline constexpr GuestAddress kControllerNoticeTextY = 0x82013570;        // value not known here
inline constexpr GuestAddress kControllerNoticeStyleFormat = 0x82013574;  // value not known here
inline constexpr GuestAddress kTimedNoticeFormat = 0x82013660;            // value not known here
inline constexpr GuestAddress kTeamModeFloatParamB = 0x820136EC;          // value not known here
inline constexpr GuestAddress kCueTaskName = 0x820136F0;                  // value not known here
inline constexpr GuestAddress kOptionHitsFormat = 0x820136F8;             // value not known here
inline constexpr GuestAddress kOptionLevelStyleFormat = 0x82013700;       // value not known here
inline constexpr GuestAddress kOptionScoreFormat = 0x8201370C;            // value not known here
inline constexpr GuestAddress kOptionScoreGainFormat = 0x82013714;        // value not known here
inline constexpr GuestAddress kOptionReadoutY = 0x82013720;               // value not known here
inline constexpr GuestAddress kOptionLabelStyleFormat = 0x82013724;       // value not known here
inline constexpr GuestAddress kMatchCaptionResetFormat = 0x82013730;      // value not known here
inline constexpr GuestAddress kMatchCaptionCounterFormat = 0x82013738;    // value not known here
inline constexpr GuestAddress kMatchCaptionValue = 0x82013744;            // value not known here
inline constexpr GuestAddress kMatchCaptionValue19 = 0x82013748;          // value not known here
inline constexpr GuestAddress kMatchCaptionRowLift = 0x8201374C;          // value not known here
inline constexpr GuestAddress kSubTitleX = 0x82013750;                    // value not known here
inline constexpr GuestAddress kCaptionLineModeFormat = 0x82013754;        // value not known here
inline constexpr GuestAddress kCaptionLineCourseFormat = 0x82013760;      // value not known here
inline constexpr GuestAddress kArcadeSubModeLineY = 0x8201376C;           // value not known here
inline constexpr GuestAddress kLineFormat_13770 = 0x82013770;             // value not known here
inline constexpr GuestAddress kUnsetCountScale = 0x8201377C;              // value not known here
inline constexpr GuestAddress kNameEntryKindThreeText = 0x82013780;       // value not known here
inline constexpr GuestAddress kNameEntryLineFormat = 0x82013790;          // value not known here
inline constexpr GuestAddress kNameEntrySharedDefaultName = 0x820137B0;   // value not known here
inline constexpr GuestAddress kNameEntrySecondLineFormat = 0x820137B8;    // value not known here
inline constexpr GuestAddress kNameEntryConfirmedFormat = 0x820137CC;     // value not known here
inline constexpr GuestAddress kNameEntrySettingsFormat = 0x820137E4;      // value not known here
inline constexpr GuestAddress kBarCorners = 0x82013E48;                   // value not known here
inline constexpr GuestAddress kCornerOffsetX = 0x82013E88;                // value not known here
inline constexpr GuestAddress kRegionHeight = 0x82013E8C;                 // value not known here
inline constexpr GuestAddress kRegionWidthScale = 0x82013E90;             // value not known here
inline constexpr GuestAddress kDropSpeed = 0x82013E94;                    // value not known here
inline constexpr GuestAddress kSignFormat = 0x82013E98;                   // value not known here
inline constexpr GuestAddress kSignDouble = 0x82013EA8;                   // value not known here
inline constexpr GuestAddress kNumberFormat_13EB0 = 0x82013EB0;           // value not known here
inline constexpr GuestAddress kAt82013EBC =
    0x82013EBC;  // value not known here; read as kIconScaleBase, kMarkerScale, kPieceScale, kPieceScaleBase
inline constexpr GuestAddress kSteadyFormat = 0x82013EC0;    // value not known here
inline constexpr GuestAddress kBlinkFormat = 0x82013EC8;     // value not known here
inline constexpr GuestAddress kTimerSize3 = 0x82013ED0;      // value not known here
inline constexpr GuestAddress kTimerSize2 = 0x82013ED4;      // value not known here
inline constexpr GuestAddress kHudSpriteDepth = 0x82013ED8;  // value not known here
inline constexpr GuestAddress kAt82013EDC =
    0x82013EDC;  // value not known here; read as kFitSmallValue, kRosterMarkerValue, kShadeValue
inline constexpr GuestAddress kPopSpriteDescriptor = 0x82013EE0;      // value not known here
inline constexpr GuestAddress kRemapScale = 0x82013EF4;               // value not known here
inline constexpr GuestAddress kRemapBias = 0x82013EF8;                // value not known here
inline constexpr GuestAddress kLabelPrint3 = 0x82013EFC;              // value not known here
inline constexpr GuestAddress kLabelMeasure3 = 0x82013F10;            // value not known here
inline constexpr GuestAddress kLabelPrint2 = 0x82013F18;              // value not known here
inline constexpr GuestAddress kLabelMeasure2 = 0x82013F30;            // value not known here
inline constexpr GuestAddress kThirdWidth = 0x82013F38;               // value not known here
inline constexpr GuestAddress kThirdHeight = 0x82013F3C;              // value not known here
inline constexpr GuestAddress kOneTextFormat = 0x82013F40;            // value not known here
inline constexpr GuestAddress kThreeTextFormat = 0x82013F4C;          // value not known here
inline constexpr GuestAddress kBackdropWidth = 0x82013F60;            // value not known here
inline constexpr GuestAddress kOverlayValue = 0x82013F64;             // value not known here
inline constexpr GuestAddress kHistoryIconTag = 0x82013F68;           // value not known here
inline constexpr GuestAddress kPreviewIconDescriptor = 0x82013F70;    // value not known here
inline constexpr GuestAddress kPreviewLift2 = 0x82013F84;             // value not known here
inline constexpr GuestAddress kPreviewSpan67 = 0x82013F88;            // value not known here
inline constexpr GuestAddress kPreviewTag = 0x82013F8C;               // value not known here
inline constexpr GuestAddress kPreviewStep0 = 0x82013F94;             // value not known here
inline constexpr GuestAddress kPulseTag = 0x82013F98;                 // value not known here
inline constexpr GuestAddress kFrameTag = 0x82013F9C;                 // value not known here
inline constexpr GuestAddress kBarTag = 0x82013FA4;                   // value not known here
inline constexpr GuestAddress kHealthPieceTag = 0x82013FAC;           // value not known here
inline constexpr GuestAddress kPulseOverlayTag = 0x82013FB4;          // value not known here
inline constexpr GuestAddress kFadeOverlayTag = 0x82013FC0;           // value not known here
inline constexpr GuestAddress kStaticOverlayTag = 0x82013FC8;         // value not known here
inline constexpr GuestAddress kBurstTag = 0x82013FD0;                 // value not known here
inline constexpr GuestAddress kShadeTag = 0x82013FD8;                 // value not known here
inline constexpr GuestAddress kPanelSpreadScale = 0x82013FE0;         // value not known here
inline constexpr GuestAddress kPanelDropDouble = 0x82013FE8;          // value not known here
inline constexpr GuestAddress kMarkerTag = 0x82013FF0;                // value not known here
inline constexpr GuestAddress kHistoryTag = 0x82013FF8;               // value not known here
inline constexpr GuestAddress kCornerTag = 0x82014000;                // value not known here
inline constexpr GuestAddress kPanelTag = 0x82014008;                 // value not known here
inline constexpr GuestAddress kTimerTag = 0x82014010;                 // value not known here
inline constexpr GuestAddress kLayerTag = 0x8201401C;                 // value not known here
inline constexpr GuestAddress kBackdropShiftX = 0x82014024;           // value not known here
inline constexpr GuestAddress kRowTag = 0x82014028;                   // value not known here
inline constexpr GuestAddress kViewPassDescriptor = 0x820143AC;       // value not known here
inline constexpr GuestAddress kRenderSideDescriptor = 0x820143CC;     // value not known here
inline constexpr GuestAddress kSpriteWeightScale = 0x82014424;        // value not known here
inline constexpr GuestAddress kViewRenderObjectClass = 0x82014440;    // the view records' render object class
inline constexpr GuestAddress kMapOneScale = 0x820147AC;              // value not known here
inline constexpr GuestAddress kPrimitiveObjectClass = 0x820147B0;     // value not known here
inline constexpr GuestAddress kLocalLightRange = 0x820147B4;          // value not known here
inline constexpr GuestAddress kNormalizeGuardThreshold = 0x820147C8;  // value not known here
inline constexpr GuestAddress kInstanceMaterialClass = 0x82014810;    // value not known here
inline constexpr GuestAddress kNormalizeThreshold = 0x82014848;       // value not known here
inline constexpr GuestAddress kAt8201523C = 0x8201523C;   // value not known here; read as kUnitScale15, kWeightScale
inline constexpr GuestAddress kUnitScale23 = 0x82015240;  // value not known here
inline constexpr GuestAddress kVerticesPerPrimitive = 0x82015670;  // value not known here
inline constexpr GuestAddress kSemanticName50 = 0x82016B70;        // value not known here
inline constexpr GuestAddress kPixelDefaultVec4 = 0x8201BC60;      // value not known here
inline constexpr GuestAddress kVoiceProcessingMode = 0x8201E5CC;   // value not known here
inline constexpr GuestAddress kScale16 = 0x8201E600;               // value not known here
inline constexpr GuestAddress kPositionQuantScale = 0x8201E6AC;    // value not known here
inline constexpr GuestAddress kAt820205AC =
    0x820205AC;  // value not known here; read as kBoundsInitialMinimum, kBoxMinSeed
inline constexpr GuestAddress kAt82021C5C =
    0x82021C5C;  // value not known here; read as kBoundsInitialMaximum, kBoxMaxSeed
inline constexpr GuestAddress kFormatCodeTable = 0x82025858;     // value not known here
inline constexpr GuestAddress kMipFilterWordTable = 0x820258B0;  // value not known here
inline constexpr GuestAddress kFilterWordTable = 0x820258D0;     // value not known here
inline constexpr GuestAddress kAt820258F0 =
    0x820258F0;  // value not known here; read as kListMemberClass, kListNodeClass
inline constexpr GuestAddress kTextureResourceClass = 0x820258F4;         // value not known here
inline constexpr GuestAddress kRenderStateIdTable = 0x82025918;           // value not known here
inline constexpr GuestAddress kFrameCopyShaderName = 0x82025970;          // value not known here
inline constexpr GuestAddress kDeviceWrapperClass = 0x8202597C;           // value not known here
inline constexpr GuestAddress kScalerBaseByHeight = 0x82025984;           // value not known here
inline constexpr GuestAddress kRenderTargetClass = 0x82025990;            // value not known here
inline constexpr GuestAddress kTileCountEstimate = 0x820259A4;            // value not known here
inline constexpr GuestAddress kPrimitiveMaterialClass = 0x820259B8;       // value not known here
inline constexpr GuestAddress kAxisEpsilon = 0x820259E8;                  // value not known here
inline constexpr GuestAddress kJitterRandScale = 0x820259F0;              // value not known here
inline constexpr GuestAddress kJitterAngleScale = 0x820259F4;             // value not known here
inline constexpr GuestAddress kJitterByteScale = 0x820259F8;              // value not known here
inline constexpr GuestAddress kTrapezoidLeftSlopeSeed = 0x820259FC;       // value not known here
inline constexpr GuestAddress kTrapezoidRightSlopeSeed = 0x82025A00;      // value not known here
inline constexpr GuestAddress kContactTolerance = 0x82025A04;             // value not known here
inline constexpr GuestAddress kPerspectiveCosLower = 0x82025A08;          // value not known here
inline constexpr GuestAddress kShadowFaceTable = 0x82025A0C;              // value not known here
inline constexpr GuestAddress kShadowBoxMinXZ = 0x82025A24;               // value not known here
inline constexpr GuestAddress kShadowSlopeScaleBias = 0x82025A28;         // value not known here
inline constexpr GuestAddress kShadowDepthBias = 0x82025A2C;              // value not known here
inline constexpr GuestAddress kMode1ShaderKeyMaskA = 0x82025A50;          // value not known here
inline constexpr GuestAddress kMode1ShaderKeyMaskB = 0x82025A54;          // value not known here
inline constexpr GuestAddress kMaterialBaseClass = 0x82025A64;            // value not known here
inline constexpr GuestAddress kModelResourceClass = 0x82025A98;           // value not known here
inline constexpr GuestAddress kSceneNodeClass = 0x82025AB4;               // value not known here
inline constexpr GuestAddress kTextureExtension = 0x82025AC0;             // value not known here
inline constexpr GuestAddress kFrameNameTemplate = 0x82025AC8;            // value not known here
inline constexpr GuestAddress kMeshBlendThreshold = 0x82025AD4;           // value not known here
inline constexpr GuestAddress kMeshNodeBindingClass = 0x82025ADC;         // value not known here
inline constexpr GuestAddress kInverseScale16 = 0x82025AE4;               // value not known here
inline constexpr GuestAddress kPackedLowerClamp = 0x82025AE8;             // value not known here
inline constexpr GuestAddress kHalfExtentFactor = 0x82025AEC;             // value not known here
inline constexpr GuestAddress kColourFieldScale = 0x82025AF0;             // value not known here
inline constexpr GuestAddress kMeshBoundsAngleInput = 0x82025AF8;         // value not known here
inline constexpr GuestAddress kComponentValueCounts = 0x82025B08;         // value not known here
inline constexpr GuestAddress kTypeValueSizes = 0x82025B14;               // value not known here
inline constexpr GuestAddress kFixedParamName5 = 0x82025B6C;              // value not known here
inline constexpr GuestAddress kFixedParamName4 = 0x82025B80;              // value not known here
inline constexpr GuestAddress kFixedParamName3 = 0x82025B94;              // value not known here
inline constexpr GuestAddress kFixedParamName2 = 0x82025B9C;              // value not known here
inline constexpr GuestAddress kFixedParamName1 = 0x82025BAC;              // value not known here
inline constexpr GuestAddress kFixedParamName0 = 0x82025BC0;              // value not known here
inline constexpr GuestAddress kShaderConstantRegisterTable = 0x82025BD0;  // value not known here
inline constexpr GuestAddress kVertexConstantParamClass = 0x82025BFC;     // value not known here
inline constexpr GuestAddress kPixelConstantParamClass = 0x82025C34;      // value not known here
inline constexpr GuestAddress kFrameCopyShaderNameIndex = 0x82025C70;     // value not known here
inline constexpr GuestAddress kFrameCopyShaderData = 0x82025C78;          // value not known here
inline constexpr GuestAddress kMorphWeightThreshold = 0x82025DFC;         // value not known here
inline constexpr GuestAddress kMorphStageStates = 0x82025E04;             // value not known here
inline constexpr GuestAddress kDetailDistanceOffset = 0x82025E2C;         // value not known here
inline constexpr GuestAddress kDetailViewAngleA = 0x82025E30;             // value not known here
inline constexpr GuestAddress kCollisionShapeClass_25E40 = 0x82025E40;    // value not known here
inline constexpr GuestAddress kBoxShapeClass = 0x82025E60;                // value not known here
inline constexpr GuestAddress kMeshShapeClass = 0x82025E80;               // value not known here
inline constexpr GuestAddress kPlainShapeClass = 0x82025EB8;              // value not known here
inline constexpr GuestAddress kCapsuleShapeClass = 0x82025ED8;            // value not known here
inline constexpr GuestAddress kSphereShapeClass_25EF8 = 0x82025EF8;       // value not known here
inline constexpr GuestAddress kDeclTypes = 0x82025F50;                    // value not known here
inline constexpr GuestAddress kDeclTexCoordTypes = 0x82025F74;            // value not known here
inline constexpr GuestAddress kDeclUsages = 0x82025F98;                   // value not known here
inline constexpr GuestAddress kDeclUsageIndices = 0x82025FA4;             // value not known here
inline constexpr GuestAddress kMeshNodeBindingBaseClass = 0x82025FB8;     // value not known here
inline constexpr GuestAddress kShaderParamBaseClass = 0x82025FC8;         // value not known here
inline constexpr GuestAddress kSemanticDelegateClass = 0x82026000;        // value not known here
inline constexpr GuestAddress kSemanticName76 = 0x82026008;               // value not known here
inline constexpr GuestAddress kSemanticName75 = 0x82026018;               // value not known here
inline constexpr GuestAddress kSemanticName74 = 0x82026028;               // value not known here
inline constexpr GuestAddress kSemanticName73 = 0x82026034;               // value not known here
inline constexpr GuestAddress kSemanticName72 = 0x82026040;               // value not known here
inline constexpr GuestAddress kSemanticName71 = 0x8202604C;               // value not known here
inline constexpr GuestAddress kSemanticName70 = 0x82026058;               // value not known here
inline constexpr GuestAddress kSemanticName69 = 0x82026060;               // value not known here
inline constexpr GuestAddress kSemanticName68 = 0x8202606C;               // value not known here
inline constexpr GuestAddress kSemanticName67 = 0x8202607C;               // value not known here
inline constexpr GuestAddress kSemanticName66 = 0x82026088;               // value not known here
inline constexpr GuestAddress kSemanticName65 = 0x82026094;               // value not known here
inline constexpr GuestAddress kSemanticName64 = 0x820260A8;               // value not known here
inline constexpr GuestAddress kSemanticName63 = 0x820260BC;               // value not known here
inline constexpr GuestAddress kSemanticName62 = 0x820260CC;               // value not known here
inline constexpr GuestAddress kSemanticName61 = 0x820260D8;               // value not known here
inline constexpr GuestAddress kSemanticName60 = 0x820260E4;               // value not known here
inline constexpr GuestAddress kSemanticName59 = 0x820260F0;               // value not known here
inline constexpr GuestAddress kSemanticName58 = 0x820260FC;               // value not known here
inline constexpr GuestAddress kSemanticName57 = 0x82026114;               // value not known here
inline constexpr GuestAddress kSemanticName56 = 0x82026124;               // value not known here
inline constexpr GuestAddress kSemanticName55 = 0x82026130;               // value not known here
inline constexpr GuestAddress kSemanticName54 = 0x82026138;               // value not known here
inline constexpr GuestAddress kSemanticName53 = 0x8202614C;               // value not known here
inline constexpr GuestAddress kSemanticName52 = 0x8202615C;               // value not known here
inline constexpr GuestAddress kSemanticName51 = 0x82026170;               // value not known here
inline constexpr GuestAddress kSemanticName49 = 0x82026188;               // value not known here
inline constexpr GuestAddress kSemanticName48 = 0x8202619C;               // value not known here
inline constexpr GuestAddress kSemanticName47 = 0x820261AC;               // value not known here
inline constexpr GuestAddress kSemanticName46 = 0x820261B8;               // value not known here
inline constexpr GuestAddress kSemanticName45 = 0x820261C4;               // value not known here
inline constexpr GuestAddress kSemanticName44 = 0x820261DC;               // value not known here
inline constexpr GuestAddress kSemanticName43 = 0x820261EC;               // value not known here
inline constexpr GuestAddress kSemanticName42 = 0x820261FC;               // value not known here
inline constexpr GuestAddress kSemanticName41 = 0x82026210;               // value not known here
inline constexpr GuestAddress kSemanticName40 = 0x82026224;               // value not known here
inline constexpr GuestAddress kSemanticName39 = 0x82026234;               // value not known here
inline constexpr GuestAddress kSemanticName38 = 0x8202623C;               // value not known here
inline constexpr GuestAddress kSemanticName37 = 0x82026248;               // value not known here
inline constexpr GuestAddress kSemanticName36 = 0x82026254;               // value not known here
inline constexpr GuestAddress kSemanticName35 = 0x8202625C;               // value not known here
inline constexpr GuestAddress kSemanticName34 = 0x82026264;               // value not known here
inline constexpr GuestAddress kSemanticName33 = 0x8202626C;               // value not known here
inline constexpr GuestAddress kSemanticName32 = 0x82026278;               // value not known here
inline constexpr GuestAddress kSemanticName31 = 0x82026288;               // value not known here
inline constexpr GuestAddress kSemanticName30 = 0x82026298;               // value not known here
inline constexpr GuestAddress kSemanticName29 = 0x820262A8;               // value not known here
inline constexpr GuestAddress kSemanticName28 = 0x820262C8;               // value not known here
inline constexpr GuestAddress kSemanticName27 = 0x820262DC;               // value not known here
inline constexpr GuestAddress kSemanticName26 = 0x820262F0;               // value not known here
inline constexpr GuestAddress kSemanticName25 = 0x820262FC;               // value not known here
inline constexpr GuestAddress kSemanticName24 = 0x8202630C;               // value not known here
inline constexpr GuestAddress kSemanticName23 = 0x82026324;               // value not known here
inline constexpr GuestAddress kSemanticName22 = 0x82026330;               // value not known here
inline constexpr GuestAddress kSemanticName21 = 0x8202633C;               // value not known here
inline constexpr GuestAddress kSemanticName20 = 0x82026350;               // value not known here
inline constexpr GuestAddress kSemanticName19 = 0x82026368;               // value not known here
inline constexpr GuestAddress kSemanticName18 = 0x82026374;               // value not known here
inline constexpr GuestAddress kSemanticName17 = 0x82026384;               // value not known here
inline constexpr GuestAddress kSemanticName16 = 0x82026394;               // value not known here
inline constexpr GuestAddress kSemanticName15 = 0x8202639C;               // value not known here
inline constexpr GuestAddress kSemanticName14 = 0x820263B0;               // value not known here
inline constexpr GuestAddress kSemanticName13 = 0x820263C4;               // value not known here
inline constexpr GuestAddress kSemanticName12 = 0x820263D4;               // value not known here
inline constexpr GuestAddress kSemanticName11 = 0x820263E4;               // value not known here
inline constexpr GuestAddress kSemanticName10 = 0x820263F0;               // value not known here
inline constexpr GuestAddress kSemanticName09 = 0x820263FC;               // value not known here
inline constexpr GuestAddress kSemanticName08 = 0x82026408;               // value not known here
inline constexpr GuestAddress kSemanticName07 = 0x82026418;               // value not known here
inline constexpr GuestAddress kSemanticName06 = 0x82026428;               // value not known here
inline constexpr GuestAddress kSemanticName05 = 0x82026438;               // value not known here
inline constexpr GuestAddress kSemanticName04 = 0x82026448;               // value not known here
inline constexpr GuestAddress kSemanticName03 = 0x82026458;               // value not known here
inline constexpr GuestAddress kSemanticName01 = 0x82026460;               // value not known here
inline constexpr GuestAddress kSemanticName00 = 0x82026470;               // value not known here
inline constexpr GuestAddress kAt820264AC =
    0x820264AC;  // value not known here; read as kPlayRecordBaseClass, kPlayRecordClassWord
inline constexpr GuestAddress kCriticalSectionClass = 0x820264B8;  // value not known here
inline constexpr GuestAddress kFovToHalfAngle = 0x82026520;        // value not known here
inline constexpr GuestAddress kMovieStatusTable = 0x82026538;      // value not known here
inline constexpr GuestAddress kNetSocketClass = 0x82026560;        // value not known here
inline constexpr GuestAddress kPadDeviceClassTable = 0x8202656C;   // value not known here
inline constexpr GuestAddress kAt82075760 =
    0x82075760;  // value not known here; read as kHolderAngleScale, kQueuedTurnScale
inline constexpr GuestAddress kImageEnd = 0x82670000;  // the end of the image's data

}  // namespace game::image
