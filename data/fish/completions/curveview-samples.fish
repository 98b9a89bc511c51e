# fish completion for curveview-samples: its options and the folder it fills.

# __curveview_files (in vendor_functions.d) with no pattern: folders alone.
complete -c curveview-samples -f -a '(__curveview_files "")'
complete -c curveview-samples -s h -l help -d 'Show the help and exit'
complete -c curveview-samples -l version -d 'Show the version and exit'
