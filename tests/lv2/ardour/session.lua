-- Plays a sound file through the Tavrenix LV2 plug-in in a headless Ardour session, for
-- scripts/checks/lv2-ardour.sh. Run by ardour7-lua, which starts Ardour's engine on its Dummy
-- backend when the script creates a session; what every edition's session shares is in
-- tests/ardour/common.lua.
--
--   ardour7-lua session.lua probe WORK
--       Starts an engine and a session and shows that the plug-in's URI is *not* known: run with
--       an empty LV2_PATH, it proves that the plug-in the real run finds comes from the bundle
--       given there and nowhere else. Exits 77 when Ardour cannot start an audio engine at all.
--   ardour7-lua session.lua bounce|export WORK IN.wav FRAMES TAIL CONTROLS [URI]
--       Creates the session WORK/session at 44100 Hz with one mono track, imports IN.wav onto it
--       at the start, inserts the plug-in by its URI with CONTROLS (Name=value,... in index
--       order) and renders FRAMES + TAIL samples from the start: "bounce" is the track's bounce
--       with processing, "export" an export of the master bus through the running engine.
--       Writes the names of the files it made to WORK/made.txt, one a line. With URI
--       urn:tavrenix:tavrenix-stereo, IN.wav is two mono files, LEFT.wav,RIGHT.wav, and the track
--       a stereo one.
--
-- Each render gets a session of its own: Ardour takes no processor off a track while its engine
-- is stopped, as the bounce needs it, and a fresh session leaves nothing to doubt.
local ardour = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../ardour/common.lua")
local say = ardour.say
local URI = arg[7] or "urn:tavrenix:tavrenix"
local RATE = 44100

if arg[1] == "probe" then
    local s = ardour.new_session(arg[2] .. "/probe", "probe", RATE)
    local p = ARDOUR.LuaAPI.new_plugin(s, URI, ARDOUR.PluginType.LV2, "")
    close_session()
    if not p:isnil() then error(URI .. " is found with nothing in LV2_PATH") end
    say("%s is unknown while LV2_PATH holds nothing", URI)
    os.exit(0)
end

local kind, work, input = arg[1], arg[2], arg[3]
assert((kind == "bounce" or kind == "export") and (#arg == 6 or #arg == 7),
    "usage: session.lua bounce|export WORK IN.wav FRAMES TAIL CONTROLS [URI]")
local inputs = {}
for file in input:gmatch("[^,]+") do inputs[#inputs + 1] = file end
local frames, tail = math.tointeger(tonumber(arg[4])), math.tointeger(tonumber(arg[5]))
local controls = ardour.parse_settings(arg[6])

-- A fresh instance of the plug-in, found by its URI, first on the track, with the controls set
-- and read back: Ardour has to hold exactly the float each control was given, since the
-- reference render gets the same decimal text. It goes in switched off and is switched on only
-- when every control is set, so that the first block it plays takes them all at once, in index
-- order, as the reference render applies them before its first block.
local function insert_plugin(s, track)
    local proc = ARDOUR.LuaAPI.new_plugin(s, URI, ARDOUR.PluginType.LV2, "")
    if proc:isnil() then error("Ardour finds no LV2 plug-in " .. URI) end
    assert(track:add_processor_by_index(proc, 0, nil, false) == 0, "the track refuses the plug-in")
    local plugin = proc:to_insert():plugin(0)
    assert(proc:input_streams():n_audio() == #inputs and proc:output_streams():n_audio() == 2,
        "the plug-in does not run as " .. #inputs .. " inputs and two outputs")
    local index = ardour.parameter_indices(plugin)
    local shown, last = {}, -1
    for _, c in ipairs(controls) do
        local i = index[c[1]]
        assert(i, "the plug-in has no control named " .. c[1])
        -- The plug-in takes changed controls in index order at its next block; the reference
        -- render applies them in the order given, so the order has to be the same.
        assert(i > last, "controls must be given in index order")
        last = i
        assert(ARDOUR.LuaAPI.set_processor_param(proc, i, c[2]), "cannot set " .. c[1])
        local held = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
        assert(ardour.float_bits(held) == ardour.float_bits(c[2]),
            c[1] .. " holds " .. held .. ", not " .. c[2])
        shown[#shown + 1] = c[1] .. "=" .. c[2]
    end
    proc:activate()
    say("inserted %s (%s by %s), %d in / %d out; controls read back %s", plugin:unique_id(),
        plugin:name(), plugin:maker(), proc:input_streams():n_audio(),
        proc:output_streams():n_audio(), table.concat(shown, " "))
    return proc
end

local s, track = ardour.new_with_file(work .. "/session", RATE, inputs, frames)
local made
if kind == "bounce" then
    ardour.stop_engine()
    insert_plugin(s, track)
    made = ardour.bounce(track, frames + tail, "bounce")
else
    -- SWEEP OFF in the controls: the engine plays the plug-in for an unknown time first.
    insert_plugin(s, track)
    made = ardour.export(s, work .. "/export", frames + tail)
end
close_session()
ardour.write_file(work .. "/made.txt", table.concat(made, "\n") .. "\n")
