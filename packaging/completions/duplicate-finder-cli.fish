# fish completion for duplicate-finder-cli, installed as
# share/fish/vendor_completions.d/duplicate-finder-cli.fish.

set -l sessions show report mark delete move link remove undo

# How many arguments follow the command, leaving options and their values out.
function __duplicate_finder_cli_arguments
    set -l valued --min-size --max-size --since --until --types --format --mode \
        --name-sim --artist-sim --title-sim --album-sim --pic-sim --protect --save \
        --report --reads-in-flight --read-memory --out --folder --action --ext --to \
        --on-conflict --line
    set -l tokens (commandline -opc)
    set -e tokens[1..2]
    set -l count 0
    set -l skip 0
    set -l after_dashes 0
    for token in $tokens
        if test $skip = 1
            set skip 0
        else if test $after_dashes = 1; or not string match -q -- '-*' $token
            set count (math $count + 1)
        else if test $token = --
            set after_dashes 1
        else if not string match -q -- '*=*' $token; and contains -- $token $valued
            set skip 1
        end
    end
    echo $count
end

# The command (the first word after the program) is one of $argv.
function __duplicate_finder_cli_command_is
    set -l tokens (commandline -opc)
    test (count $tokens) -ge 2; and contains -- $tokens[2] $argv
end

# The command is one of $argv[2..] and the word being completed is its
# argument number $argv[1] (0 the first).
function __duplicate_finder_cli_argument_is -a n
    __duplicate_finder_cli_command_is $argv[2..-1]; and test (__duplicate_finder_cli_arguments) = $n
end

function __duplicate_finder_cli_values -a option
    switch $option
        case mode
            printf '%s\t%s\n' true 'Byte-identical files' name 'Similar names' \
                mp3 'MP3 files with similar tags' picture 'Look-alike pictures'
        case action
            printf '%s\t%s\n' 0 'Mark matched, unmark others' 1 'Unmark matched, mark others' \
                2 'Mark matched' 3 'Unmark matched'
        case on-conflict
            printf '%s\t%s\n' rename 'a(1).txt, the default' overwrite 'Replace the file' \
                skip 'Leave the file where it is'
    end
end

# The folders, and the files whose extension is one of $argv (any letter
# case), that complete the word being completed (after "--option=").
function __duplicate_finder_cli_files
    set -l token (string replace -r -- '^--[^=]*=' '' (commandline -ct))
    set -l pattern '^.*/$'
    if set -q argv[1]
        set pattern '^.*(?:/|\\.(?i:'(string join '|' $argv)'))$'
    end
    complete -C"__fish_command_without_completions $token" | string match -r -- $pattern
end

set -l c complete -c duplicate-finder-cli
$c -f

# The command
set -l first 'test (count (commandline -opc)) -eq 1'
$c -n $first -a scan -d 'List the files a search would consider'
$c -n $first -a search -d 'Search folders for duplicate files'
$c -n $first -a show -d 'Print a saved session'
$c -n $first -a report -d 'Export a saved session as an HTML report'
$c -n $first -a mark -d 'Mark rows of a saved session'
$c -n $first -a delete -d 'Delete the marked files of a saved session'
$c -n $first -a move -d 'Move the marked files of a saved session'
$c -n $first -a link -d 'Replace the marked files of a saved session with links or clones'
$c -n $first -a remove -d 'Remove the marked rows from a saved session'
$c -n $first -a undo -d 'Move back files that a logged move took away'
$c -n $first -a help -d 'List the commands'
$c -n $first -l help -d 'List the commands'
$c -n $first -l version -d 'Print the version'

# Every command
set -l any "__duplicate_finder_cli_command_is $sessions scan search"
$c -n $any -s h -l help -d 'Show the options of the command'
$c -n $any -l help-all -d 'Show the options, with those of Qt'

# Arguments
$c -n '__duplicate_finder_cli_command_is scan search' -a '(__duplicate_finder_cli_files)'
$c -n "__duplicate_finder_cli_argument_is 0 $sessions" -a '(__duplicate_finder_cli_files brx pr2g)'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a 'all none invert'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a older -d 'Keep the newest file of each group'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a newer -d 'Keep the oldest file of each group'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a smaller -d 'Keep the biggest file of each group'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a bigger -d 'Keep the smallest file of each group'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a lower-bitrate -d 'Keep the highest bitrate'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a higher-bitrate -d 'Keep the lowest bitrate'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a shorter-track -d 'Keep the longest track'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a longer-track -d 'Keep the shortest track'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a smaller-dimension -d 'Keep the biggest picture'
$c -n '__duplicate_finder_cli_argument_is 1 mark' -a bigger-dimension -d 'Keep the smallest picture'

# scan and search: the scope
set -l scope '__duplicate_finder_cli_command_is scan search'
$c -n $scope -l hidden -d 'Consider hidden files and folders'
$c -n $scope -l include-system-folders -d 'Also search the system folders'
$c -n $scope -l include-empty -d 'Consider files of size 0'
$c -n $scope -l min-size -x -d 'Smallest size considered (bytes, KB, MB, GB)'
$c -n $scope -l max-size -x -d 'Largest size considered'
$c -n $scope -l since -x -d 'Modified on or after this day (YYYY-MM-DD)'
$c -n $scope -l until -x -d 'Modified on or before this day (YYYY-MM-DD)'
$c -n $scope -l types -x -d 'File types considered, e.g. "*.jpg;*.png"'
$c -n $scope -l progress -d 'Show progress on stderr even when it is no terminal'
$c -n $scope -l quiet -d 'Show no progress, not even on a terminal'
$c -n '__duplicate_finder_cli_command_is scan' -l format -x -a 'text json' -d Output
$c -n '__duplicate_finder_cli_command_is search show' -l format -x -a 'text fdupes json csv' -d Output

# search
set -l search '__duplicate_finder_cli_command_is search'
$c -n $search -l mode -x -d 'Search mode' -a '(__duplicate_finder_cli_values mode)'
$c -n $search -l same-name -d 'Duplicates also have the same name'
$c -n $search -l same-type -d 'Duplicates also have the same type'
$c -n $search -l same-date -d 'Duplicates also have the same modification time'
$c -n $search -l no-content -d 'Compare attributes only, not the contents'
$c -n $search -l same-size -d 'Duplicates have the same size'
$c -n $search -l no-same-size -d 'With --no-content: sizes may differ'
$c -n $search -l name-sim -x -d 'Mode name: name similarity (10-100)'
$c -n $search -l no-name -d 'Mode name: do not compare names'
$c -n $search -l artist-sim -x -d 'Mode mp3: artist similarity (10-100)'
$c -n $search -l title-sim -x -d 'Mode mp3: title similarity (10-100)'
$c -n $search -l album-sim -x -d 'Mode mp3: album similarity (10-100)'
$c -n $search -l no-artist -d 'Mode mp3: leave the artist out'
$c -n $search -l no-title -d 'Mode mp3: leave the title out'
$c -n $search -l no-album -d 'Mode mp3: leave the album out'
$c -n $search -l pic-sim -x -d 'Mode picture: visual similarity (10-100)'
$c -n $search -l no-visual -d 'Mode picture: do not compare the looks'
$c -n $search -l same-dimension -d 'Mode picture: the same number of pixels'
$c -n $search -l report-text -d 'Print the search report too'
$c -n $search -l save -x -a '(__duplicate_finder_cli_files brx)' -d 'Save the session'
$c -n $search -l report -x -a '(__duplicate_finder_cli_files htm html)' -d 'Write the session as an HTML report'
$c -n $search -l no-cache -d 'Neither use nor keep the digest cache'
$c -n $search -l reads-in-flight -x -d 'Reads of file contents kept in flight (1-256)'
$c -n $search -l read-memory -x -d 'Memory for the contents being compared, MB (1-4096)'
$c -n '__duplicate_finder_cli_command_is search mark' -l protect -x -a '(__duplicate_finder_cli_files)' -d 'A protected folder'

# report
set -l report '__duplicate_finder_cli_command_is report'
$c -n $report -l out -x -a '(__duplicate_finder_cli_files htm html)' -d 'The report to write'
$c -n $report -l no-search -d 'Leave the search block out'
$c -n $report -l no-result -d 'Leave the result list out'
$c -n $report -l no-log -d 'Leave the session log out'

# mark
set -l mark '__duplicate_finder_cli_command_is mark'
$c -n $mark -l folder -x -a '(__duplicate_finder_cli_files)' -d 'Mark by this folder'
$c -n $mark -l subfolders -d 'Include sub folders'
$c -n $mark -l action -x -d 'What a folder or condition does' -a '(__duplicate_finder_cli_values action)'
$c -n $mark -l except-one -d 'Unmark the first file of a group that would be marked whole'
$c -n $mark -l min-size -x -d 'Condition: size at least'
$c -n $mark -l max-size -x -d 'Condition: size at most'
$c -n $mark -l ext -x -d 'Condition: one of these extensions (mp3,jpg)'
$c -n $mark -l since -x -d 'Condition: modified on or after this day'
$c -n $mark -l until -x -d 'Condition: modified on or before this day'

# delete, move, link, remove, undo
set -l acting '__duplicate_finder_cli_command_is delete move link remove undo'
$c -n $acting -l dry-run -d 'Print what would happen and change nothing'
$c -n $acting -l yes -d 'Do not ask; needed without a terminal'
$c -n '__duplicate_finder_cli_command_is delete move link undo' -l quiet -d 'Show no progress, not even on a terminal'
$c -n '__duplicate_finder_cli_command_is delete move' -l remove-empty-folders -d 'Then remove the folders the files taken left empty'
$c -n '__duplicate_finder_cli_command_is delete move' -l whole-groups -d 'Also act on groups whose every file is marked'
$c -n '__duplicate_finder_cli_command_is link' -l kind -x -a 'hard symbolic clone' -d 'Hard links, symbolic links or clones'
$c -n '__duplicate_finder_cli_command_is link' -l relative -d 'Symbolic links by a relative path'
$c -n '__duplicate_finder_cli_command_is delete' -l permanent -d 'Delete for good, not to the trash'
$c -n '__duplicate_finder_cli_command_is delete' -l force-changed -d 'Also delete files changed since the search'
$c -n '__duplicate_finder_cli_command_is move' -l to -x -a '(__duplicate_finder_cli_files)' -d 'The destination folder'
$c -n '__duplicate_finder_cli_command_is move' -l on-conflict -x -d 'When the folder holds a file of that name' -a '(__duplicate_finder_cli_values on-conflict)'
$c -n '__duplicate_finder_cli_command_is undo' -l all -d 'Undo every logged move'
$c -n '__duplicate_finder_cli_command_is undo' -l line -x -d 'Undo this move, as the list numbers them'
