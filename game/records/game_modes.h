// The numbers the scene flow keeps in the game state and the mode record, by
// name: the game mode (GameState::gameMode), the scene flow's mode ids
// (ModeControl::currentMode, requestedMode and previousMode), the scene
// states (GameState::sceneState) and the round results
// (GameState::roundResult). The game mode and the flow mode are two
// families: 7 is the practice game mode and the match flow mode, 16 a game
// mode of its own and the front end's flow mode.
//
// Plain enums with the width of their word, so that they compare with the
// record's field, a local copy of it or a routine argument as the number
// itself does, and go into a field or a call unchanged.
#pragma once

#include <cstdint>

namespace game::flow {

// GameState::gameMode (16 bits), written by BeginGameMode and ConfigureMatch.
enum GameMode : int16_t {
    kGameModeNone = 0,            // no game mode started yet
    kGameModeArcade = 1,          // bouts against the computer in turn; bout 7 opens with the character scene
    kGameModeTimeAttack = 2,      // a course of bouts against the clock, closed by the time result screen
    kGameModeVersus = 3,          // two players, the winner chooses on; drawn matches stay drawn
    kGameModeTeam = 4,            // team battles against the computer, with continues
    kGameModeTeamVersus = 5,      // team battles of two players, closed by the team result charts
    kGameModeSurvival = 6,        // a course counting the opponents beaten, closed by the character count screen
    kGameModePractice = 7,        // the practice mode: no time-up, the move list and the hit markers
    kGameModeEight = 8,           // its role is not known; may go to the stage list, has no achievements
    kGameModeShowcase = 9,        // the title's showcase: one fighter, the character scene (scene state 22)
    kGameModeWatch = 10,          // two computer fighters under the viewer camera; a press skips the bout
    kGameModeEleven = 11,         // its role is not known; its captions play without a pop-up
    kGameModeChallenger = 12,     // a match against a player who joined; also the title's demo match
    kGameModeSparring = 13,       // a level of 0..3 moved by each round; won only when the time is up
    kGameModeMap = 14,            // the map: fights on the cells of the front end's pages
    kGameModeViewer = 15,         // the character viewer (scene state 23)
    kGameModeCharacterCode = 16,  // a match whose end steps the player character's code status
    kGameModeOnline = 17,         // a match against a peer
};

// ModeControl::currentMode, requestedMode and previousMode (32 bits): the id
// of a mode task of the mode table. Ids with no role of their own in the
// code are named by who asks for them; those whose role is not known keep
// their number in the name.
enum FlowMode : int32_t {
    kFlowModeNone = -1,  // no request pending
    kFlowModeBootLoad = 0,
    kFlowModeStartupScreen = 1,
    kFlowMode2 = 2,
    kFlowMode3 = 3,
    kFlowModeSystemReturn = 4,     // asked for by the system return with sub-state 2
    kFlowModeTitle = 5,            // also where the controlling player's return button leads
    kFlowModeChallengerEntry = 6,  // a second player joined as a new challenger; the movie mode follows it
    kFlowModeMatch = 7,            // the scene task runs the fighters' work only in this mode
    kFlowMode8 = 8,
    kFlowModePictures = 9,    // the picture screens of the attract loop and of the endings
    kFlowModeSelection = 10,  // the fighter selection, started by the lobby and StartFightersForMatch
    kFlowModeDefaultA = 11,   // the two default modes, taken in turn while nothing is asked for
    kFlowModeDefaultB = 12,
    kFlowModeMenu = 13,          // asked for by the selection screens and the finale
    kFlowModeAfterScreenE = 15,  // asked for by element screen E and the character presentation
    kFlowModeFrontEnd = 16,      // the front end, entered with the code RequestModeSixteen keeps
    kFlowMode19 = 19,
    kFlowMode21 = 21,
    kFlowModeSystemHub = 24,  // asked for by the system hub
    kFlowModeLeave = 25,      // asked for when a front-end screen is left
    kFlowModeMenuFlow = 26,   // asked for by the menu flow
    kFlowModeSettings = 28,   // the settings and the name entry
    kFlowModeAfterJobB = 29,  // asked for by system job mode B
    kFlowMode32 = 32,
    kFlowMode33 = 33,
    kFlowModeAfterPictures = 34,  // RequestModeThirtyFour
    kFlowModeAfterStartup = 38,   // asked for once the start-up screen is done
    kFlowModeAfterJobA = 39,      // asked for by system job mode A
    kFlowModeFrontEndEntry = 40,  // the front end, from the title and the system jobs
    kFlowMode41 = 41,
};

// GameState::sceneState (32 bits): the scene state machine's states, each
// run by its handler of the handler table. The states whose handler is not
// known keep their number in the name.
enum SceneState : int32_t {
    kSceneStateIdle = 0,  // the resting state while a bout is prepared
    kSceneStateRoundStart = 1,
    kSceneStateFight = 2,
    kSceneStateRoundResult = 3,    // the round is over
    kSceneStateReplay = 4,         // the replay of the finishing blow
    kSceneStateRoundDecision = 5,  // the decision after every round
    kSceneStateBoutOpening = 6,    // the first state of a normal bout
    kSceneStateFighterEntrance = 7,
    kSceneStateCountdown = 8,  // the continue countdown
    kSceneStateGameEnd = 9,    // entered when a game ends
    kSceneStateCharacterScene = 10,
    kSceneStateTransition = 11,  // changes to the state held in the state argument
    kSceneStateFighterChange = 12,
    kSceneStateSpecialBout = 13,
    kSceneState14 = 14,  // entered at the end of the fighter change outside the team battle
    kSceneState15 = 15,
    kSceneStateOpponentWait = 16,  // the beaten opponent is taken off
    kSceneStateOpponentSetup = 17,
    kSceneStateOpponentIntro = 18,
    kSceneStateModeEnd = 19,  // the end of a course or a level mode; the player's sound bank and stage load first
    kSceneStateOnlineWrapUp = 20,
    kSceneStatePresetEntrance = 21,   // the handler table's place for it (no routine fixes its id)
    kSceneStateShowcase = 22,         // the first state of game mode 9
    kSceneStateCharacterViewer = 23,  // the first state of game mode 15
};

// GameState::roundResult (16 bits), decided by CheckRoundEnd from the two
// fighters' round end codes; 0 while the round runs.
enum RoundResult : int16_t {
    kRoundResultNone = 0,
    kRoundResultEndOne = 1,         // one fighter lost with end code 1
    kRoundResultEndOneHealthy = 2,  // as 1, with either fighter's health at the threshold or more
    kRoundResultEndThree = 3,       // one fighter lost with end code 3
    kRoundResultTimeUp = 4,         // time up decided by health, or a forced end
    kRoundResultForcedFirst = 5,    // the pending forced result for the first side
    kRoundResultForcedSecond = 6,   // the pending forced result for the second side
    kRoundResultDrawEndOne = 8,     // both fighters had end code 1
    kRoundResultDrawEndThree = 9,   // both fighters had end code 3
    kRoundResultDrawTimeUp = 10,    // time up with equal health
};

}  // namespace game::flow
