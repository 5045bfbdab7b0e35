-- Plays a sound file through the Tavrenix LV2 plug-in in a headless Ardour session, for
-- scripts/checks/lv2-ardour.sh. Run by ardour7-lua, which starts Ardour's engine on its Dummy
-- backend when the script creates a session.
--
--   ardour7-lua session.lua probe WORK
--       Starts an engine and a session and shows that the plug-in's URI is *not* known: run with
--       an empty LV2_PATH, it proves that the plug-in the real run finds comes from the bundle
--       given there and nowhere else. Exits 77 when Ardour cannot start an audio engine at all.
--   ardour7-lua session.lua bounce|export WORK IN.wav FRAMES TAIL CONTROLS
--       Creates the session WORK/session at 44100 Hz with one mono track, imports IN.wav onto it
--       at the start, inserts the plug-in by its URI with CONTROLS (Name=value,... in index
--       order) and renders FRAMES + TAIL samples from the start: "bounce" is the track's bounce
--       with processing, "export" an export of the master bus through the running engine.
--       Writes the names of the files it made to WORK/made.txt, one a line.
--
-- Each render gets a session of its own: Ardour takes no processor off a track while its engine
-- is stopped, as the bounce needs it, and a fresh session leaves nothing to doubt.
local URI = "urn:tavrenix:tavrenix"
local RATE = 44100
-- The export preset that the check installs in Ardour's user configuration (float32.preset).
local EXPORT_PRESET = "3e9b7a14-6d2c-4f80-b5a1-0c8e2d9f7a63"

-- Flushed at once, so that the log keeps every step even when Ardour dies after it.
local function say(...)
    print("ardour: " .. string.format(...))
    io.stdout:flush()
end

-- Starts the engine and a new session in a folder that must not exist yet. Exits 77 when
-- create_session fails with no engine running, the one failure that means Ardour cannot run here
-- rather than that something is wrong; the shell script also wants Ardour's own words for it.
local function new_session(dir, name)
    local existing = io.open(dir .. "/" .. name .. ".ardour")
    if existing then
        existing:close()
        error("a session is in " .. dir .. " already")
    end
    local s = create_session(dir, name, RATE)
    if s == nil then
        if not AudioEngine:running() then
            say("no audio engine: the session needs one, and Ardour has none running "
                .. "(backend '%s')", AudioEngine:current_backend_name())
            os.exit(77)
        end
        error("Ardour could not create the session " .. dir)
    end
    say("engine running on the %s backend at %d Hz", AudioEngine:current_backend_name(),
        s:sample_rate())
    assert(s:nominal_sample_rate() == RATE and s:sample_rate() == RATE,
        "the session does not run at 44100 Hz")
    return s
end

if arg[1] == "probe" then
    local s = new_session(arg[2] .. "/probe", "probe")
    local p = ARDOUR.LuaAPI.new_plugin(s, URI, ARDOUR.PluginType.LV2, "")
    close_session()
    if not p:isnil() then error(URI .. " is found with nothing in LV2_PATH") end
    say("%s is unknown while LV2_PATH holds nothing", URI)
    os.exit(0)
end

local kind, work, input = arg[1], arg[2], arg[3]
assert((kind == "bounce" or kind == "export") and #arg == 6,
    "usage: session.lua bounce|export WORK IN.wav FRAMES TAIL CONTROLS")
local frames, tail = math.tointeger(tonumber(arg[4])), math.tointeger(tonumber(arg[5]))
local controls_text = arg[6]
local dir, name = work .. "/session", "session"

local function read_file(path)
    local f = assert(io.open(path, "rb"))
    local data = f:read("a")
    f:close()
    return data
end
local function write_file(path, data)
    local f = assert(io.open(path, "wb"))
    f:write(data)
    f:close()
end

-- Ardour 7's Lua API offers import only through the editor's window (Editor:do_import), which a
-- headless session does not have. So this does what import does, in the session file: the sound
-- file is copied into the session's audio folder and listed as a source, with a region over the
-- whole of it and a copy of that region at the start of the track's playlist. Ardour then loads
-- them as it loads any session. The regions' fades are off: Ardour's default fades shape the
-- first and last 64 samples of a region, which a bit-exact comparison cannot allow and a user
-- can switch off just as well.
local function import_at_start(path, track_name, length)
    local file = input:match("([^/]+)$")
    write_file(dir .. "/interchange/" .. name .. "/audiofiles/" .. file, read_file(input))
    local text = read_file(path)
    local counter = assert(math.tointeger(tonumber(text:match('id%-counter="(%d+)"'))))
    local source, whole, placed = counter + 1, counter + 2, counter + 3
    text = text:gsub('id%-counter="%d+"', 'id-counter="' .. (counter + 4) .. '"', 1)
    local function region(id, region_name, whole_file)
        return string.format('<Region name="%s" muted="0" opaque="1" locked="0" automatic="%d" '
            .. 'whole-file="%d" import="1" external="0" hidden="0" position-locked="0" start="a0" '
            .. 'length="%s" sync-position="a0" ancestral-start="a0" stretch="1" shift="1" '
            .. 'layering-index="0" envelope-active="0" fade-in-active="0" fade-out-active="0" '
            .. 'scale-amplitude="1" id="%d" type="audio" source-0="%d" master-source-0="%d" '
            .. 'channels="1"/>', region_name, whole_file, whole_file, length, id, source, source)
    end
    local replaced
    text, replaced = text:gsub("<Sources/>", string.format('<Sources>\n    <Source name="%s" '
        .. 'type="audio" flags="" id="%d" natural-position="a0" channel="0" origin="" gain="1"/>'
        .. "\n  </Sources>", file, source), 1)
    assert(replaced == 1, "the new session file has sources already")
    text, replaced = text:gsub("<Regions/>", "<Regions>\n    " .. region(whole, file, 1)
        .. "\n  </Regions>", 1)
    assert(replaced == 1, "the new session file has regions already")
    text, replaced = text:gsub('(<Playlist [^>]*name="' .. track_name .. '"[^>]*)/>', function(head)
        return head .. ">\n      " .. region(placed, file .. ".1", 0) .. "\n    </Playlist>"
    end, 1)
    assert(replaced == 1, "the new session file has no empty playlist for the track")
    write_file(path, text)
end

-- Parses Name=value,... into a list of {name, value}.
local function parse_controls(list)
    local controls = {}
    for item in list:gmatch("[^,]+") do
        local key, value = item:match("^([%w_]+)=([-%d.eE+]+)$")
        assert(key and tonumber(value), "bad control setting '" .. item .. "'")
        controls[#controls + 1] = { key, tonumber(value) }
    end
    return controls
end

local function float_bits(x) return string.pack("<f", x) end

-- A fresh instance of the plug-in, found by its URI, first on the track, with the controls set
-- and read back: Ardour has to hold exactly the float each control was given, since the
-- reference render gets the same decimal text. It goes in switched off and is switched on only
-- when every control is set, so that the first block it plays takes them all at once, in index
-- order, as the reference render applies them before its first block.
local function insert_plugin(s, track, controls)
    local proc = ARDOUR.LuaAPI.new_plugin(s, URI, ARDOUR.PluginType.LV2, "")
    if proc:isnil() then error("Ardour finds no LV2 plug-in " .. URI) end
    assert(track:add_processor_by_index(proc, 0, nil, false) == 0, "the track refuses the plug-in")
    local plugin = proc:to_insert():plugin(0)
    assert(proc:input_streams():n_audio() == 1 and proc:output_streams():n_audio() == 2,
        "the plug-in does not run as one input and two outputs")
    local index = {}
    for i = 0, plugin:parameter_count() - 1 do
        local port, ok = plugin:nth_parameter(i, true)
        if ok[2] and plugin:parameter_is_control(port) and plugin:parameter_is_input(port) then
            index[plugin:parameter_label(port)] = i
        end
    end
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
        assert(float_bits(held) == float_bits(c[2]), c[1] .. " holds " .. held .. ", not " .. c[2])
        shown[#shown + 1] = c[1] .. "=" .. c[2]
    end
    proc:activate()
    say("inserted %s (%s by %s), %d in / %d out; controls read back %s", plugin:unique_id(),
        plugin:name(), plugin:maker(), proc:input_streams():n_audio(),
        proc:output_streams():n_audio(), table.concat(shown, " "))
    return proc
end

local s = new_session(dir, name)
local length = Temporal.timecnt_t(frames):str()
local track = s:new_audio_track(1, 2, nil, 1, "Tavrenix", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, false):front()
assert(track and not track:isnil(), "cannot add a track")
s:save_state("", false, false, false, false, false)
close_session()

import_at_start(dir .. "/" .. name .. ".ardour", "Tavrenix", length)
s = load_session(dir, name)
assert(s, "Ardour cannot load the session with the imported file")
track = s:route_by_name("Tavrenix"):to_track()
local regions = track:playlist():region_list()
assert(regions:size() == 1, "the track's playlist holds " .. regions:size() .. " regions")
for r in regions:iter() do
    assert(r:position():samples() == 0 and r:length():samples() == frames,
        "the imported region is not the whole file at the start")
    say("imported %s: one mono region of %d samples at 0 on track '%s' (%d in, %d out)",
        input:match("([^/]+)$"), frames, track:name(), track:n_inputs():n_audio(),
        track:n_outputs():n_audio())
end
-- Strict I/O would hold the track to its one input channel and drop the plug-in's right output.
track:set_strict_io(false)
-- Faders and trims at 0 dB multiply by exactly 1: whatever else they do, they change no bits.
for _, route in ipairs({ track, s:master_out() }) do
    assert(route:gain_control():get_value() == 1 and route:trim_control():get_value() == 1,
        route:name() .. " is not at 0 dB")
end

local made = {}
if kind == "bounce" then
    -- The bounce plays the track's playlist through its processors up to the outputs (polarity,
    -- trim, the plug-in, the fader, the meter) in Ardour's own blocks, in this thread, and needs
    -- no engine. With the engine stopped before the plug-in goes in, nothing plays it first: its
    -- sweep moves on silence too, and would otherwise start the bounce wherever the engine's
    -- cycles had left it.
    AudioEngine:stop(false)
    assert(not AudioEngine:running(), "the engine does not stop")
    insert_plugin(s, track, parse_controls(controls_text))
    local region = track:bounce_range(0, frames + tail, ARDOUR.InterThreadInfo(),
        track:main_outs(), false, "bounce")
    assert(region and not region:isnil(), "the bounce made no region")
    for c = 0, 1 do made[#made + 1] = region:source(c):to_filesource():path() end
    say("bounced %d samples into %s", region:length():samples(), table.concat(made, " and "))
else
    -- The export needs the engine, which plays silence through the plug-in from the moment it is
    -- switched on until the export takes over. The controls must leave the sweep still (SWEEP
    -- OFF), so that how long that was makes no difference.
    insert_plugin(s, track, parse_controls(controls_text))
    local folder = work .. "/export"
    assert(os.execute("mkdir -p '" .. folder .. "'"), "cannot make " .. folder)
    local export = s:simple_export()
    assert(export:set_preset(EXPORT_PRESET), "Ardour does not know the float32 export preset")
    export:set_folder(folder)
    export:set_range(0, frames + tail)
    assert(export:check_outputs(), "the master bus has no outputs to export")
    assert(export:run_export(), "the export failed")
    -- The preset names the file by the export's label alone, which Ardour's simple export sets
    -- to "export".
    made[1] = folder .. "/export.wav"
    local f = io.open(made[1], "rb")
    assert(f, "the export did not write " .. made[1])
    f:close()
    say("exported the master bus, samples 0 to %d, into %s", frames + tail, made[1])
end
close_session()
write_file(work .. "/made.txt", table.concat(made, "\n") .. "\n")
