# ccache as compiler launcher. Debian's ccache 4.7 has no key=value launcher
# form, so the settings go through `cmake -E env`. time_macros sloppiness is
# needed because juce_core uses __DATE__/__TIME__; the base dir lets a fresh
# clone in another folder hit the same cache.
find_program(VESPERIN_CCACHE ccache)
if(VESPERIN_CCACHE)
    set(launcher
        "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=time_macros"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "${VESPERIN_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
